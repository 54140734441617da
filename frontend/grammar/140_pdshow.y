// Enclosure and drive show commands, and clearing a drive carrier's memory.
//! commands: EnclShow PdShow PdClear

EnclShow
    : EnclNum TOKEN_SHOW { setCommand(TOKEN_SHOW, TOKEN_CPID_SHOW_ENCL_INFO); } EnclShowOptions
    ;

EnclShowOptions
    : %empty
    | TOKEN_ALL { appendOption(TOKEN_ALL, ""); }
    | TOKEN_STATUS { appendOption(TOKEN_STATUS, ""); }
    | TOKEN_STATUS TOKEN_EXTENDED
      {
          appendOption(TOKEN_STATUS, "");
          appendOption(TOKEN_EXTENDED, "");
      }
    | TOKEN_PHY_ERROR_COUNTERS { appendOption(TOKEN_PHY_ERROR_COUNTERS, ""); }
    ;

PdShow
    : PdNum TOKEN_SHOW { setCommand(TOKEN_SHOW, TOKEN_CPID_SHOW_DRIVE_INFO); } PdShowOptions
    ;

// Operation reports go to the operation-status processor; "jbod" carries 0 (summary) or 1 (all).
PdShowOptions
    : %empty
    | TOKEN_ALL { appendOption(TOKEN_ALL, ""); }
    | TOKEN_SECURITYKEY TOKEN_KEYID { appendOption(TOKEN_KEYID, ""); }
    | TOKEN_POH { appendOption(TOKEN_POH, ""); }
    | TOKEN_POH TOKEN_IGNORESELFTEST
      {
          appendOption(TOKEN_POH, "");
          appendOption(TOKEN_IGNORESELFTEST, "");
      }
    | TOKEN_JBOD { appendOption(TOKEN_JBOD, "0"); }
    | TOKEN_JBOD TOKEN_ALL { appendOption(TOKEN_JBOD, "1"); }
    | drvOperReport { setProcessorId(TOKEN_CPID_SHOW_DRV_OPER_STAT); }
    | TOKEN_SCNVRAM
      {
          setProcessorId(TOKEN_CPID_SC_NVRAM);
          appendOption(TOKEN_SHOW, "");
          appendOption(TOKEN_SCNVRAM, "");
      }
    ;

drvOperReport
    : TOKEN_REBUILD { appendOption(TOKEN_REBUILD, ""); }
    | TOKEN_INITIALIZATION { appendOption(TOKEN_INITIALIZATION, ""); }
    | TOKEN_INIT { appendOption(TOKEN_INITIALIZATION, ""); }
    | TOKEN_COPYBACK { appendOption(TOKEN_COPYBACK, ""); }
    | TOKEN_ERASE { appendOption(TOKEN_ERASE, ""); }
    | TOKEN_SANITIZE { appendOption(TOKEN_SANITIZE, ""); }
    | TOKEN_PHY_ERROR_COUNTERS { appendOption(TOKEN_PHY_ERROR_COUNTERS, ""); }
    | TOKEN_SMART { appendOption(TOKEN_SMART, ""); }
    | TOKEN_PATROLREAD { appendOption(TOKEN_PATROLREAD, ""); }
    | TOKEN_ERRORCOUNTERS { appendOption(TOKEN_ERRORCOUNTERS, ""); }
    ;

PdClear
    : PdNum TOKEN_CLEAR TOKEN_SCNVRAM
      {
          setCommand(TOKEN_CLEAR, TOKEN_CPID_SC_NVRAM);
          appendOption(TOKEN_CLEAR, "");
          appendOption(TOKEN_SCNVRAM, "");
      }
    ;
