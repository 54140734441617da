// JBOD (exposed-drive) commands and the controller personality and its behaviour options.
//! commands: PersonalityEPDOpts AddJBOD JbodOpStart JbodOpStop JbodSet JbodShow DelJBOD

// Every JBOD form carries the JBOD marker; the processors test only its presence.
AddJBOD
    : CtrlNum TOKEN_ADD TOKEN_JBOD
      {
          setCommand(TOKEN_ADD, TOKEN_CPID_ADD_VD);
          appendOption(TOKEN_OBJ_JBOD, "1");
          appendOption(TOKEN_OBJ_EPD, $3);
          g_driveCounter = 0;
      }
          DriveGroups2
    ;

// "init" or "erase" after "show" asks for progress (the virtual-drive show processor).
JbodShow
    : CtrlNum TOKEN_SLASH TOKEN_JBOD EpdNumberList TOKEN_SHOW
      {
          setCommand(TOKEN_SHOW, TOKEN_CPID_SHOW_EPD_INFO);
          appendOption(TOKEN_OBJ_JBOD, "1");
      }
          JbodShowOptions
    | CtrlNum TOKEN_SLASH TOKEN_OBJ_JBOD_ALL TOKEN_SHOW
      {
          setCommand(TOKEN_SHOW, TOKEN_CPID_SHOW_EPD_INFO);
          appendOption(TOKEN_OBJ_JBOD, "1");
          appendTokenIdOption(TOKEN_OBJ_EPD, TOKEN_OBJ_ALL);
      }
          JbodShowOptions
    | CtrlNum TOKEN_SLASH TOKEN_JBOD EpdNumberList TOKEN_SHOW
      {
          setCommand(TOKEN_SHOW, TOKEN_CPID_SHOW_VD_INFO);
          appendOption(TOKEN_OBJ_JBOD, "1");
      }
          EpdShowOptions
    | CtrlNum TOKEN_SLASH TOKEN_OBJ_JBOD_ALL TOKEN_SHOW
      {
          setCommand(TOKEN_SHOW, TOKEN_CPID_SHOW_VD_INFO);
          appendOption(TOKEN_OBJ_JBOD, "1");
          appendTokenIdOption(TOKEN_OBJ_EPD, TOKEN_OBJ_ALL);
      }
          EpdShowOptions
    ;

JbodShowOptions
    : %empty
    | TOKEN_ALL { appendOption(TOKEN_ALL, ""); }
    | TOKEN_UNMAP { appendOption(TOKEN_UNMAP, ""); }
    ;

// No empty alternative: an empty continuation is the plain JBOD show above.
EpdShowOptions
    : TOKEN_INIT { appendOption(TOKEN_INIT, ""); }
    | TOKEN_ERASE { appendOption(TOKEN_ERASE, ""); }
    ;

// The EPD options and the marker precede every property, as the set processor requires.
JbodSet
    : CtrlNum TOKEN_SLASH TOKEN_JBOD EpdNumberList TOKEN_SET
      {
          setCommand(TOKEN_SET, TOKEN_CPID_SET_VD_PROPERTY);
          appendOption(TOKEN_OBJ_JBOD, "1");
      }
          SetEpdOptionWithOring
    | CtrlNum TOKEN_SLASH TOKEN_OBJ_JBOD_ALL TOKEN_SET
      {
          setCommand(TOKEN_SET, TOKEN_CPID_SET_VD_PROPERTY);
          appendOption(TOKEN_OBJ_JBOD, "1");
          appendTokenIdOption(TOKEN_OBJ_EPD, TOKEN_OBJ_ALL);
      }
          SetEpdOptionWithOring
    ;

SetEpdOptionWithOring
    : EpdSetOptions
    | SetEpdOptionWithOring EpdSetOptions
    ;

EpdSetOptions
    : BootDrvOption
    | UNmapVdOptions
    ;

JbodOpStart
    : CtrlNum TOKEN_SLASH TOKEN_JBOD EpdNumberList TOKEN_START
      {
          setCommand(TOKEN_START, TOKEN_CPID_START_VD_OPERATION);
          appendOption(TOKEN_OBJ_JBOD, "1");
      }
          InitEraseStartOptions
    | CtrlNum TOKEN_SLASH TOKEN_OBJ_JBOD_ALL TOKEN_START
      {
          setCommand(TOKEN_START, TOKEN_CPID_START_VD_OPERATION);
          appendOption(TOKEN_OBJ_JBOD, "1");
          appendTokenIdOption(TOKEN_OBJ_EPD, TOKEN_OBJ_ALL);
      }
          InitEraseStartOptions
    ;

JbodOpStop
    : CtrlNum TOKEN_SLASH TOKEN_JBOD EpdNumberList TOKEN_STOP
      {
          setCommand(TOKEN_STOP, TOKEN_CPID_STOP_VD_OPERATION);
          appendOption(TOKEN_OBJ_JBOD, "1");
      }
          EpdStopOptions
    | CtrlNum TOKEN_SLASH TOKEN_OBJ_JBOD_ALL TOKEN_STOP
      {
          setCommand(TOKEN_STOP, TOKEN_CPID_STOP_VD_OPERATION);
          appendOption(TOKEN_OBJ_JBOD, "1");
          appendTokenIdOption(TOKEN_OBJ_EPD, TOKEN_OBJ_ALL);
      }
          EpdStopOptions
    ;

EpdStopOptions
    : TOKEN_INIT { appendOption(TOKEN_INIT, ""); }
    | TOKEN_ERASE { appendOption(TOKEN_ERASE, ""); }
    ;

DelJBOD
    : CtrlNum TOKEN_SLASH TOKEN_JBOD EpdNumberList OptDelete EPDDelOptLst
      {
          setCommand(TOKEN_DEL, TOKEN_CPID_DEL_VD);
          appendOption(TOKEN_OBJ_JBOD, "1");
      }
    | CtrlNum TOKEN_SLASH TOKEN_OBJ_JBOD_ALL OptDelete
      {
          setCommand(TOKEN_DEL, TOKEN_CPID_DEL_VD);
          appendOption(TOKEN_OBJ_JBOD, "1");
          appendTokenIdOption(TOKEN_OBJ_EPD, TOKEN_OBJ_ALL);
      }
          EPDDelOptLst
    ;

EPDDelOptLst
    : %empty
    | OptionForce
    ;

// ---- Personality and behaviour

PersonalityEPDOpts
    : CtrlNum TOKEN_SET TOKEN_PERSONALITY TOKEN_EQUAL personalityOption
      {
          setCommand(TOKEN_SET, TOKEN_CPID_SET_CTRL_PROPS);
          appendOption(TOKEN_PERSONALITY, $5);
      }
    | CtrlNum TOKEN_SET TOKEN_PERSONALITY TOKEN_BEHAVIOR TOKEN_EQUAL epdBhvrOptions
      {
          setCommand(TOKEN_SET, TOKEN_CPID_SET_PERSONALITY);
          appendOption(TOKEN_BEHAVIOR, $6);
      }
    | CtrlNum TOKEN_SET TOKEN_PERSONALITY TOKEN_BEHAVIOR epdConfigOptions Immediate
      { setCommand(TOKEN_SET, TOKEN_CPID_SET_PERSONALITY); }
    | CtrlNum TOKEN_SET TOKEN_PERSONALITY TOKEN_BEHAVIOR TOKEN_EQUAL epdBhvrOptions epdConfigOptions Immediate
      {
          setCommand(TOKEN_SET, TOKEN_CPID_SET_PERSONALITY);
          appendOption(TOKEN_BEHAVIOR, $6);
      }
    ;

epdBhvrOptions
    : TOKEN_JBOD
    | TOKEN_NONE
    ;

epdConfigOptions
    : epdOptions
    | epdConfigOptions epdOptions
    ;

epdOptions
    : TOKEN_MULTIPATH TOKEN_EQUAL vwOnOffOptions { appendOption(TOKEN_MULTIPATH, $3); }
    | TOKEN_AUTOPINNEDCACHEDISCARD TOKEN_EQUAL TOKEN_NUMBER { appendOption(TOKEN_AUTOPINNEDCACHEDISCARD, $3); }
    | TOKEN_FAILPDONREADME TOKEN_EQUAL vwOnOffOptions { appendOption(TOKEN_FAILPDONREADME, $3); }
    | TOKEN_MULTI_INIT TOKEN_EQUAL vwOnOffOptions { appendOption(TOKEN_MULTI_INIT, $3); }
    | TOKEN_SESMGMT TOKEN_EQUAL vwOnOffOptions { appendOption(TOKEN_SESMGMT, $3); }
    | TOKEN_SECURE_SED TOKEN_EQUAL vwOnOffOptions { appendOption(TOKEN_SECURE_SED, $3); }
    | TOKEN_LOW_LATENCY TOKEN_EQUAL vwOffLowOptions { appendOption(TOKEN_LOW_LATENCY, $3); }
    ;
