// Hot spares, drive states and putting a drive in the place of a missing one.
//! commands: AddHSP DeleteHSP SetDrvState ReplaceMissingDrv

AddHSP
    : PdNum TOKEN_ADD TOKEN_HOTSPARE_DRIVE { setCommand(TOKEN_ADD, TOKEN_CPID_ADD_HSP_DRIVE); }
          ArrayOption HSPProperties
      { setObjectKind(CmdObject::kKindAddHotSpare); }
    ;

ArrayOption
    : %empty
    | TOKEN_DG TOKEN_EQUAL ArrNumList { appendOption(TOKEN_DG, ""); }
    ;

HSPProperties
    : %empty
    | TOKEN_ENCL_AFFINITY { appendOption(TOKEN_ENCL_AFFINITY, ""); }
    | TOKEN_NONREVERTIBLE { appendOption(TOKEN_NONREVERTIBLE, ""); }
    | TOKEN_ENCL_AFFINITY TOKEN_NONREVERTIBLE
      {
          appendOption(TOKEN_ENCL_AFFINITY, "");
          appendOption(TOKEN_NONREVERTIBLE, "");
      }
    ;

DeleteHSP
    : PdNum TOKEN_DELETE TOKEN_HOTSPARE_DRIVE { setCommand(TOKEN_DELETE, TOKEN_CPID_DELETE_HSP_DRIVE); }
    ;

// Deleting a JBOD drive is recognised by its DELETE option; no JBOD option is appended.
SetDrvState
    : PdNum TOKEN_SET { setCommand(TOKEN_SET, TOKEN_CPID_SET_DRV_STATE); } drvState
    | PdNum OptDelete TOKEN_JBOD forceOption
      {
          setCommand(TOKEN_SET, TOKEN_CPID_SET_DRV_STATE);
          appendOption(TOKEN_DELETE, "");
      }
    ;

drvState
    : TOKEN_ONLINE { appendOption(TOKEN_ONLINE, ""); }
    | TOKEN_OFFLINE { appendOption(TOKEN_OFFLINE, ""); }
    | TOKEN_MISSING { appendOption(TOKEN_MISSING, ""); }
    | TOKEN_GOOD { appendOption(TOKEN_GOOD, ""); }
    | TOKEN_GOOD TOKEN_FORCE
      {
          appendOption(TOKEN_GOOD, "");
          appendOption(TOKEN_FORCE, "");
      }
    | TOKEN_JBOD forceOption { appendOption(TOKEN_JBOD, ""); }
    | TOKEN_BOOTDRIVE TOKEN_EQUAL onOffOption { appendOption(TOKEN_BOOTDRIVE, ""); }
    | TOKEN_SECURITY TOKEN_EQUAL TOKEN_ON { appendTokenIdOption(TOKEN_SECURITY, TOKEN_ON); }
    | TOKEN_TASKMGMT taskmgmtopts { appendOption(TOKEN_TASKMGMT, ""); }
    ;

taskmgmtopts
    : TOKEN_STOP { appendOption(TOKEN_STOP, ""); }
    | TOKEN_RESET { appendOption(TOKEN_RESET, ""); }
    | TOKEN_LUNRESET { appendOption(TOKEN_LUNRESET, ""); }
    ;

ReplaceMissingDrv
    : PdNum TOKEN_INSERT TOKEN_DG TOKEN_EQUAL TOKEN_NUMBER TOKEN_ARRAY TOKEN_EQUAL TOKEN_NUMBER
          TOKEN_ROWNUM TOKEN_EQUAL TOKEN_NUMBER
      {
          setCommand(TOKEN_INSERT, TOKEN_CPID_REPLACE_MISSING_DRV);
          appendOption(TOKEN_DG, $5);
          appendOption(TOKEN_ARRAY, $8);
          appendOption(TOKEN_ROWNUM, $11);
      }
    ;
