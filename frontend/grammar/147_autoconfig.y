// Values of the auto-configuration and automatic drive-cache settings.

// The RAID 0 choice is recorded as NONSSCR and the JBOD choice as TAG_JBOD: the setter tests those ids.
AutoCacheOpts
    : AutoCacheType TOKEN_NUMBER { RAV_CHECK(leadingNumber($2) <= 0, "Invalid type"); } Immediate
    | TOKEN_OFF { appendOption(TOKEN_OFF, ""); }
    | TOKEN_NONE { appendOption(TOKEN_NONE, ""); }
    | TOKEN_JBOD { appendOption(TOKEN_TAG_JBOD, ""); }
    ;

AutoCacheType
    : %empty
    | TOKEN_RAID { appendOption(TOKEN_NONSSCR, ""); }
    | TOKEN_WBR { appendOption(TOKEN_WBR, ""); }
    ;

Immediate
    : %empty
    | TOKEN_IMMEDIATE { appendOption(TOKEN_IMMEDIATE, ""); }
    ;

useCurrentOpt
    : %empty
    | TOKEN_USECURRENT { appendOption(TOKEN_USECURRENT, ""); }
    ;
