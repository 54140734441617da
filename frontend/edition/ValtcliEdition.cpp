// Edition block of valtcli, the OEM edition.
