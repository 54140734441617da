// Edition block of ravcli.
