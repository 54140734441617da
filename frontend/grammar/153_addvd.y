// Adding virtual drives: one drive of a level, one RAID-0 drive per drive, or an SSD-caching drive.
//! commands: AddVD

// Each form's step also starts a fresh drive count, so "drives=all" records a group of 0.
AddVD
    : CtrlNum TOKEN_ADD TOKEN_VD
      {
          setCommand(TOKEN_ADD, TOKEN_CPID_ADD_VD);
          g_driveCounter = 0;
      }
          RaidLevel VDSize VDName DriveGroups VDAddOptLst
    | CtrlNum TOKEN_ADD TOKEN_VD TOKEN_EACH
      {
          setCommand(TOKEN_ADD, TOKEN_CPID_ADD_VD);
          appendOption(TOKEN_EACH, $4);
          g_driveCounter = 0;
      }
          RaidLevel VDName DriveGroups2 VDAddOptLst2
    | CtrlNum TOKEN_ADD TOKEN_VD TVVD
      {
          setCommand(TOKEN_ADD, TOKEN_CPID_ADD_VD);
          g_driveCounter = 0;
      }
          RaidLevel VDName DriveGroups WriteOpt2 Assign
    ;

TVVD
    : TOKEN_CC { appendOption(TOKEN_TIERVANE, $1); }
    | TOKEN_TIERVANE { appendOption(TOKEN_TIERVANE, $1); }
    ;

VDAddOptLst
    : %empty
    | VDAddOptLst VDAddOpt
    ;

VDAddOptLst2
    : %empty
    | VDAddOptLst2 VDAddOpt2
    ;

VDAddOpt
    : VDAddOpt2
    | OptPDPARR
    | AftrVD
    | OptSpares
    ;

VDAddOpt2
    : OptionForce
    | optPDCache
    | optEmultype
    | optCachebypass
    | Ds3Option
    | WriteOpt
    | OtherOpts
    | OptionStrp
    | OptHostAccess
    ;

optPDCache
    : TOKEN_PDCACHE TOKEN_EQUAL onoffs { appendOption(TOKEN_PDCACHE, $3); }
    ;

optEmultype
    : TOKEN_EMULATION_TYPE TOKEN_EQUAL EmulValue { appendOption(TOKEN_EMULATION_TYPE, $3); }
    ;

EmulValue
    : TOKEN_NUMBER
    ;

optCachebypass
    : cbsize cbmode
    ;

WriteOpt
    : TOKEN_WB { appendOption(TOKEN_WB, $1); }
    | TOKEN_WT { appendOption(TOKEN_WT, $1); }
    | TOKEN_FWB { appendOption(TOKEN_FWB, $1); }
    | TOKEN_AWB { appendOption(TOKEN_AWB, $1); }
    ;

OtherOpts
    : TOKEN_PI { appendOption(TOKEN_PI, $1); }
    | TOKEN_SED { appendOption(TOKEN_SED, $1); }
    | TOKEN_RA { appendOption(TOKEN_RA, $1); }
    | TOKEN_RAN { appendOption(TOKEN_RAN, $1); }
    | TOKEN_DIO { appendOption(TOKEN_DIO, $1); }
    | TOKEN_CIO { appendOption(TOKEN_CIO, $1); }
    | TOKEN_SECURE { appendOption(TOKEN_SECURE, $1); }
    | TOKEN_CACHEVD { appendOption(TOKEN_CACHEVD, $1); }
    | TOKEN_UNMAP { appendOption(TOKEN_UNMAP, $1); }
    ;

OptionStrp
    : TOKEN_STRPSZ TOKEN_EQUAL TOKEN_NUMBER { appendOption(TOKEN_STRPSZ, $3); }
    ;

AftrVD
    : TOKEN_AFTERLD TOKEN_EQUAL TOKEN_NUMBER { appendOption(TOKEN_AFTERLD, $3); }
    ;

OptHostAccess
    : TOKEN_NONSHARED { appendOption(TOKEN_NONSHARED, $1); }
    ;

WriteOpt2
    : %empty
    | TOKEN_WB { appendOption(TOKEN_WB, $1); }
    | TOKEN_WT { appendOption(TOKEN_WT, $1); }
    ;

Assign
    : %empty
    | TOKEN_ASSIGNVD TOKEN_EQUAL VDNumberList { appendOption(TOKEN_ASSIGNVD, $1); }
    ;
