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
    | TOKEN_REBUILD { setProcessorId(TOKEN_CPID_SHOW_DRV_OPER_STAT); appendOption(TOKEN_REBUILD, ""); }
    | TOKEN_INITIALIZATION
      { setProcessorId(TOKEN_CPID_SHOW_DRV_OPER_STAT); appendOption(TOKEN_INITIALIZATION, ""); }
    | TOKEN_INIT { setProcessorId(TOKEN_CPID_SHOW_DRV_OPER_STAT); appendOption(TOKEN_INITIALIZATION, ""); }
    | TOKEN_COPYBACK { setProcessorId(TOKEN_CPID_SHOW_DRV_OPER_STAT); appendOption(TOKEN_COPYBACK, ""); }
    | TOKEN_ERASE { setProcessorId(TOKEN_CPID_SHOW_DRV_OPER_STAT); appendOption(TOKEN_ERASE, ""); }
    | TOKEN_SANITIZE { setProcessorId(TOKEN_CPID_SHOW_DRV_OPER_STAT); appendOption(TOKEN_SANITIZE, ""); }
    | TOKEN_PHY_ERROR_COUNTERS
      { setProcessorId(TOKEN_CPID_SHOW_DRV_OPER_STAT); appendOption(TOKEN_PHY_ERROR_COUNTERS, ""); }
    | TOKEN_SMART { setProcessorId(TOKEN_CPID_SHOW_DRV_OPER_STAT); appendOption(TOKEN_SMART, ""); }
    | TOKEN_PATROLREAD { setProcessorId(TOKEN_CPID_SHOW_DRV_OPER_STAT); appendOption(TOKEN_PATROLREAD, ""); }
    | TOKEN_ERRORCOUNTERS
      { setProcessorId(TOKEN_CPID_SHOW_DRV_OPER_STAT); appendOption(TOKEN_ERRORCOUNTERS, ""); }
    | TOKEN_SCNVRAM
      {
          setProcessorId(TOKEN_CPID_SC_NVRAM);
          appendOption(TOKEN_SHOW, "");
          appendOption(TOKEN_SCNVRAM, "");
      }
    ;

PdClear
    : PdNum TOKEN_CLEAR TOKEN_SCNVRAM
      {
          setCommand(TOKEN_CLEAR, TOKEN_CPID_SC_NVRAM);
          appendOption(TOKEN_CLEAR, "");
          appendOption(TOKEN_SCNVRAM, "");
      }
    ;
