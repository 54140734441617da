// Drive operations: start, stop, pause, resume, counter resets, spin and secure erase.
//! commands: DriveOperation SpinDrv drvInstSecureErase

DriveOperation
    : PdNum TOKEN_START StartDrvOp { setCommand(TOKEN_START, TOKEN_CPID_START_DRV_OPERATION); }
    | PdNum TOKEN_STOP StopDrvOp { setCommand(TOKEN_STOP, TOKEN_CPID_STOP_DRV_OPERATION); }
    | PdNum TOKEN_PAUSE PauseResumeDrvOp { setCommand(TOKEN_PAUSE, TOKEN_CPID_PAUSE_DRV_OPERATION); }
    | PdNum TOKEN_RESUME PauseResumeDrvOp { setCommand(TOKEN_RESUME, TOKEN_CPID_RESUME_DRV_OPERATION); }
    | PdNum TOKEN_RESET ResetDrvOp { setCommand(TOKEN_RESET, TOKEN_CPID_CTRL_RESET_PHY_ERROR); }
    | PdNum TOKEN_RESET ResetCableDrvErrCntrs { setCommand(TOKEN_RESET, TOKEN_CPID_CTRL_RESET_PHY_ERROR); }
    ;

ResetDrvOp
    : TOKEN_PHY_ERROR_COUNTERS { appendOption(TOKEN_PHY_ERROR_COUNTERS, ""); }
    ;

// Type 1 selects drive error counters, 2 slot error counters; the processor judges the value.
ResetCableDrvErrCntrs
    : TOKEN_ERRORCOUNTERS TOKEN_RAID_TYPE TOKEN_EQUAL TOKEN_NUMBER
      {
          appendOption(TOKEN_ERRORCOUNTERS, "");
          appendOption(TOKEN_RAID_TYPE, $4);
      }
    ;

// The copyback target is an enclosure and a slot; a target without an enclosure is 65535.
StartDrvOp
    : TOKEN_REBUILD { appendOption(TOKEN_REBUILD, ""); }
    | TOKEN_INITIALIZATION { appendOption(TOKEN_INITIALIZATION, ""); }
    | TOKEN_INIT { appendOption(TOKEN_INITIALIZATION, ""); }
    | TOKEN_LOCATE { appendOption(TOKEN_LOCATE, ""); }
    | TOKEN_COPYBACK TOKEN_TARGET TOKEN_EQUAL TOKEN_NUMBER TOKEN_COLON TOKEN_NUMBER
      {
          RAV_CHECK(textAtMost($4, 65535) && textAtMost($6, 255), RAV_MSG_RANGE_OR_COUNT);
          appendOption(TOKEN_COPYBACK, "");
          appendOption(TOKEN_ENCDEVID, $4);
          appendOption(TOKEN_PD, $6);
      }
    | TOKEN_COPYBACK TOKEN_TARGET TOKEN_EQUAL TOKEN_COLON TOKEN_NUMBER
      {
          RAV_CHECK(textAtMost($5, 255), RAV_MSG_RANGE_OR_COUNT);
          appendOption(TOKEN_COPYBACK, "");
          appendOption(TOKEN_ENCDEVID, "65535");
          appendOption(TOKEN_PD, $5);
      }
    | TOKEN_ERASE drvErasePatternOption { appendOption(TOKEN_ERASE, ""); }
    | TOKEN_SANITIZE TOKEN_OVERWRITE auseOpts
      {
          appendOption(TOKEN_SANITIZE, "");
          appendOption(TOKEN_OVERWRITE, "");
      }
    | TOKEN_SANITIZE TOKEN_CRYPTOERASE auseOpts
      {
          appendOption(TOKEN_SANITIZE, "");
          appendOption(TOKEN_CRYPTOERASE, "");
      }
    | TOKEN_SANITIZE TOKEN_BLOCKERASE auseOpts
      {
          appendOption(TOKEN_SANITIZE, "");
          appendOption(TOKEN_BLOCKERASE, "");
      }
    ;

auseOpts
    : %empty
    | TOKEN_AUSE { appendOption(TOKEN_AUSE, $1); }
    ;

// Erase type, then the byte patterns as typed (the processor bounds them to eight binary digits).
// No type at all is a simple erase; a simple erase takes at most one pattern.
drvErasePatternOption
    : %empty { appendOption(TOKEN_SIMPLE, ""); }
    | TOKEN_SIMPLE { appendOption(TOKEN_SIMPLE, ""); } onePatternOption
    | patternEraseType erasePatterns
    | TOKEN_STANDARD { appendOption(TOKEN_STANDARD, ""); }
    | TOKEN_THREE_PASS { appendOption(TOKEN_THREE_PASS, ""); }
    ;

patternEraseType
    : TOKEN_NORMAL { appendOption(TOKEN_NORMAL, ""); }
    | TOKEN_THOROUGH { appendOption(TOKEN_THOROUGH, ""); }
    | TOKEN_CRYPTO { appendOption(TOKEN_CRYPTO, ""); }
    ;

onePatternOption
    : %empty
    | erasePatternA
    | erasePatternB
    ;

erasePatterns
    : onePatternOption
    | erasePatternA erasePatternB
    ;

erasePatternA
    : TOKEN_ERASEPATTERN_A TOKEN_EQUAL TOKEN_NUMBER { appendOption(TOKEN_ERASEPATTERN_A, $3); }
    ;

erasePatternB
    : TOKEN_ERASEPATTERN_B TOKEN_EQUAL TOKEN_NUMBER { appendOption(TOKEN_ERASEPATTERN_B, $3); }
    ;

StopDrvOp
    : TOKEN_REBUILD { appendOption(TOKEN_REBUILD, ""); }
    | TOKEN_INITIALIZATION { appendOption(TOKEN_INITIALIZATION, ""); }
    | TOKEN_INIT { appendOption(TOKEN_INITIALIZATION, ""); }
    | TOKEN_LOCATE { appendOption(TOKEN_LOCATE, ""); }
    | TOKEN_COPYBACK { appendOption(TOKEN_COPYBACK, ""); }
    | TOKEN_ERASE { appendOption(TOKEN_ERASE, ""); }
    ;

PauseResumeDrvOp
    : TOKEN_REBUILD { appendOption(TOKEN_REBUILD, ""); }
    | TOKEN_COPYBACK { appendOption(TOKEN_COPYBACK, ""); }
    ;

SpinDrv
    : PdNum TOKEN_SPINUP
      {
          setCommand(TOKEN_SET, TOKEN_CPID_START_DRV_OPERATION);
          appendOption(TOKEN_SPINUP, "");
      }
    | PdNum TOKEN_SPINDOWN
      {
          setCommand(TOKEN_SET, TOKEN_CPID_START_DRV_OPERATION);
          appendOption(TOKEN_SPINDOWN, "");
      }
    ;

drvInstSecureErase
    : PdNum TOKEN_SECUREERASE forceOption
      {
          setCommand(TOKEN_START, TOKEN_CPID_START_DRV_OPERATION);
          appendOption(TOKEN_SECUREERASE, "");
      }
    ;
