// Controller operations: restart, shutdown, transform, cache flush, link speed, connector modes,
// patrol read, diagnostics, memory scrub and the support log.
//! commands: Restart ShutDown Transform FlushCache PciLinkSpeed CtrlConnectorMode
//! commands: CtrlStart CtrlStop CtrlResume CtrlSuspend StartDiag StartDiagWithOption
//! commands: CtrlMemScrubOper VwAliLgShow

Restart
    : CtrlNum RestartOpt
    ;

RestartOpt
    : TOKEN_RESTART { setCommand(TOKEN_RESTART, TOKEN_CPID_CTRL_RESTART); }
    ;

ShutDown
    : CtrlNum ShutDownOpt
    ;

ShutDownOpt
    : TOKEN_SHUTDOWN { setCommand(TOKEN_SHUTDOWN, TOKEN_CPID_CTRL_SHUTDOWN); }
    ;

Transform
    : CtrlNum ctrlTransformOpt
    ;

ctrlTransformOpt
    : TOKEN_TRANSFORM TOKEN_IVX { setCommand(TOKEN_TRANSFORM, TOKEN_CPID_CTRL_TRANSFORM); }
    ;

FlushCache
    : CtrlNum TOKEN_FLUSH { setCommand(TOKEN_FLUSH, TOKEN_CPID_FLUSH_CACHE); }
    ;

PciLinkSpeed
    : CtrlNum TOKEN_SET TOKEN_PCI_SET_LINKSPEED TOKEN_EQUAL TOKEN_NUMBER
      {
          setCommand(TOKEN_SET, TOKEN_CPID_FACTORY_SET_PCILINKSPPED);
          appendOption(TOKEN_PCI_SET_LINKSPEED, $5);
      }
    ;

// With a list the connector numbers come first; with "mall" the all marker comes last.
CtrlConnectorMode
    : CtrlNum TOKEN_SLASH TOKEN_OBJ_CONNECTORMODE MODENumberList TOKEN_SHOW
      { setCommand(TOKEN_SHOW, TOKEN_CPID_CTRL_CONNECTORMODE); }
    | CtrlNum TOKEN_SLASH TOKEN_OBJ_MODE_ALL TOKEN_SHOW
      {
          setCommand(TOKEN_SHOW, TOKEN_CPID_CTRL_CONNECTORMODE);
          appendTokenIdOption(TOKEN_OBJ_CONNECTORMODE, TOKEN_OBJ_ALL);
      }
    | CtrlNum TOKEN_SLASH TOKEN_OBJ_CONNECTORMODE MODENumberList TOKEN_SET TOKEN_MODE TOKEN_EQUAL MUXModeOpt
      { setCommand(TOKEN_SET, TOKEN_CPID_CTRL_CONNECTORMODE); }
    | CtrlNum TOKEN_SLASH TOKEN_OBJ_MODE_ALL TOKEN_SET TOKEN_MODE TOKEN_EQUAL MUXModeOpt
      {
          setCommand(TOKEN_SET, TOKEN_CPID_CTRL_CONNECTORMODE);
          appendTokenIdOption(TOKEN_OBJ_CONNECTORMODE, TOKEN_OBJ_ALL);
      }
    ;

MUXModeOpt
    : TOKEN_MUXINTERNAL { appendTokenIdOption(TOKEN_MODE, TOKEN_MUXINTERNAL); }
    | TOKEN_MUXEXTERNAL { appendTokenIdOption(TOKEN_MODE, TOKEN_MUXEXTERNAL); }
    | TOKEN_MUXAUTO { appendTokenIdOption(TOKEN_MODE, TOKEN_MUXAUTO); }
    ;

// ---- Patrol read

CtrlStart
    : CtrlNum TOKEN_START TOKEN_PATROLREAD
      {
          setCommand(TOKEN_START, TOKEN_CPID_CTRL_START);
          appendOption(TOKEN_PATROLREAD, "");
      }
    ;

CtrlStop
    : CtrlNum TOKEN_STOP CtrlStopOptns { setVerb(TOKEN_STOP); }
    ;

CtrlStopOptns
    : TOKEN_PATROLREAD
      {
          setProcessorId(TOKEN_CPID_CTRL_STOP);
          appendOption(TOKEN_PATROLREAD, "");
      }
    ;

CtrlResume
    : CtrlNum TOKEN_RESUME TOKEN_PATROLREAD
      {
          setCommand(TOKEN_RESUME, TOKEN_CPID_CTRL_RESUME);
          appendOption(TOKEN_PATROLREAD, "");
      }
    ;

CtrlSuspend
    : CtrlNum TOKEN_PAUSE TOKEN_PATROLREAD
      {
          setCommand(TOKEN_PAUSE, TOKEN_CPID_CTRL_SUSPEND);
          appendOption(TOKEN_PATROLREAD, "");
      }
    ;

// ---- Diagnostics: a type (after an optional duration) selects the diagnostic-options id.

StartDiag
    : CtrlNum TOKEN_START TOKEN_DIAG
      {
          setCommand(TOKEN_START, TOKEN_CPID_CTRL_START_DIAG);
          appendOption(TOKEN_DIAG, "");
      }
    | CtrlNum TOKEN_START TOKEN_DIAG durationOpt
      {
          setCommand(TOKEN_START, TOKEN_CPID_CTRL_START_DIAG);
          appendOption(TOKEN_DIAG, "");
      }
    ;

StartDiagWithOption
    : CtrlNum TOKEN_START TOKEN_DIAG diagOptions
      {
          setCommand(TOKEN_START, TOKEN_CPID_DIAG_OPTIONS);
          appendOption(TOKEN_DIAG, "");
      }
    ;

durationOpt
    : TOKEN_DURATION TOKEN_EQUAL TOKEN_NUMBER { appendOption(TOKEN_DURATION, $3); }
    ;

typeOpt
    : TOKEN_RAID_TYPE TOKEN_EQUAL TOKEN_NUMBER { appendOption(TOKEN_RAID_TYPE, $3); }
    ;

diagOptions
    : typeOpt
    | durationOpt typeOpt
    ;

// ---- Memory scrub and support log

CtrlMemScrubOper
    : CtrlNum TOKEN_SET TOKEN_MEMSCRUBPATTERN TOKEN_EQUAL TOKEN_NUMBER forceOption
      {
          setCommand(TOKEN_SET, TOKEN_CPID_CTRL_MEM_SCRUB);
          appendOption(TOKEN_MEMSCRUBPATTERN, $5);
      }
    | CtrlNum TOKEN_SHOW TOKEN_MEMSCRUBPATTERNS
      {
          setCommand(TOKEN_SHOW, TOKEN_CPID_CTRL_MEM_SCRUB);
          appendOption(TOKEN_MEMSCRUBPATTERNS, "");
      }
    ;

VwAliLgShow
    : CtrlNum TOKEN_SHOW TOKEN_VW_ALILOG
      {
          setCommand(TOKEN_SHOW, TOKEN_CPID_CTRL_VW_ALILOG);
          appendOption(TOKEN_VW_ALILOG, "");
      }
    ;
