// Virtual-drive operations: start, stop, pause and resume of background operations.
//! commands: VdOpStart VdOpStop VdOpSuspend VdOpResume

VdOpStart
    : CtrlNum TOKEN_SLASH TOKEN_OBJ_VD VDNumberList TOKEN_START
      { setCommand(TOKEN_START, TOKEN_CPID_START_VD_OPERATION); } VdStartOptions
    | CtrlNum TOKEN_SLASH TOKEN_OBJ_VD_ALL TOKEN_START
      {
          setCommand(TOKEN_START, TOKEN_CPID_START_VD_OPERATION);
          appendTokenIdOption(TOKEN_OBJ_VD, TOKEN_OBJ_ALL);
      }
          VdStartOptions
    ;

VdOpStop
    : CtrlNum TOKEN_SLASH TOKEN_OBJ_VD VDNumberList TOKEN_STOP
      { setCommand(TOKEN_STOP, TOKEN_CPID_STOP_VD_OPERATION); } VdStopOptions
    | CtrlNum TOKEN_SLASH TOKEN_OBJ_VD_ALL TOKEN_STOP
      {
          setCommand(TOKEN_STOP, TOKEN_CPID_STOP_VD_OPERATION);
          appendTokenIdOption(TOKEN_OBJ_VD, TOKEN_OBJ_ALL);
      }
          VdStopOptions
    ;

VdOpSuspend
    : CtrlNum TOKEN_SLASH TOKEN_OBJ_VD VDNumberList TOKEN_PAUSE
      { setCommand(TOKEN_PAUSE, TOKEN_CPID_SUSPEND_VD_OPERATION); } VdPauseResumeOptions
    | CtrlNum TOKEN_SLASH TOKEN_OBJ_VD_ALL TOKEN_PAUSE
      {
          setCommand(TOKEN_PAUSE, TOKEN_CPID_SUSPEND_VD_OPERATION);
          appendTokenIdOption(TOKEN_OBJ_VD, TOKEN_OBJ_ALL);
      }
          VdPauseResumeOptions
    ;

VdOpResume
    : CtrlNum TOKEN_SLASH TOKEN_OBJ_VD VDNumberList TOKEN_RESUME
      { setCommand(TOKEN_RESUME, TOKEN_CPID_RESUME_VD_OPERATION); } VdPauseResumeOptions
    | CtrlNum TOKEN_SLASH TOKEN_OBJ_VD_ALL TOKEN_RESUME
      {
          setCommand(TOKEN_RESUME, TOKEN_CPID_RESUME_VD_OPERATION);
          appendTokenIdOption(TOKEN_OBJ_VD, TOKEN_OBJ_ALL);
      }
          VdPauseResumeOptions
    ;

VdStartOptions
    : InitEraseStartOptions
    | TOKEN_CC { appendOption(TOKEN_CC, ""); }
    | TOKEN_CC TOKEN_FORCE
      {
          appendOption(TOKEN_CC, "");
          appendOption(TOKEN_FORCE, "");
      }
    | TOKEN_MIGRATE RaidLevel MigrateOptions forceOption { appendOption(TOKEN_MIGRATE, ""); }
    ;

// Initialisation and erase starts, shared with the JBOD forms.
InitEraseStartOptions
    : TOKEN_INIT { appendOption(TOKEN_INIT, ""); }
    | TOKEN_INIT TOKEN_FORCE
      {
          appendOption(TOKEN_INIT, "");
          appendOption(TOKEN_FORCE, "");
      }
    | TOKEN_INIT TOKEN_FULL
      {
          appendOption(TOKEN_INIT, "");
          appendOption(TOKEN_FULL, "");
      }
    | TOKEN_INIT TOKEN_FULL TOKEN_FORCE
      {
          appendOption(TOKEN_INIT, "");
          appendOption(TOKEN_FULL, "");
          appendOption(TOKEN_FORCE, "");
      }
    | TOKEN_ERASE drvErasePatternOption { appendOption(TOKEN_ERASE, ""); }
    | TOKEN_ERASE drvErasePatternOption TOKEN_FORCE
      {
          appendOption(TOKEN_ERASE, "");
          appendOption(TOKEN_FORCE, "");
      }
    ;

// Drives to add or remove: the drive lists first, then the direction.
MigrateOptions
    : %empty
    | TOKEN_OPTION TOKEN_EQUAL TOKEN_ADD DriveGroups
      {
          appendOption(TOKEN_OPTION, $3);
          appendOption(TOKEN_ADD, "");
      }
    | TOKEN_OPTION TOKEN_EQUAL TOKEN_REMOVE DriveGroups
      {
          appendOption(TOKEN_OPTION, $3);
          appendOption(TOKEN_REMOVE, "");
      }
    ;

VdStopOptions
    : TOKEN_INIT { appendOption(TOKEN_INIT, ""); }
    | TOKEN_CC { appendOption(TOKEN_CC, ""); }
    | TOKEN_BGI { appendOption(TOKEN_BGI, ""); }
    | TOKEN_ERASE { appendOption(TOKEN_ERASE, ""); }
    ;

VdPauseResumeOptions
    : TOKEN_CC { appendOption(TOKEN_CC, ""); }
    | TOKEN_BGI { appendOption(TOKEN_BGI, ""); }
    ;
