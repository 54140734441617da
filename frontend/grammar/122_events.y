// Event log, terminal and debug-queue logs, NVRAM, drive-security keys and profiles.
//! commands: EvtShow EvtDelete TrmLgShow DequeueLgShow NvramDelete CtrlSecurity PrflShow PrflSet

// ---- Event log

EvtShow
    : CtrlNum TOKEN_SHOW { setCommand(TOKEN_SHOW, TOKEN_CPID_CTRL_EVNT_INFO); } showEvtOptions
    ;

// The processor id is set before the options are read.
showEvtOptions
    : TOKEN_EVENTS type filter optionalFileName { appendOption(TOKEN_EVENTS, ""); }
    | TOKEN_EVENTS type optionalFileName { appendOption(TOKEN_EVENTS, ""); }
    | TOKEN_EVENTS filter optionalFileName { appendOption(TOKEN_EVENTS, ""); }
    | TOKEN_EVENTS optionalFileName { appendOption(TOKEN_EVENTS, ""); }
    | TOKEN_EVENTLOG_INFO { appendOption(TOKEN_EVENTLOG_INFO, ""); }
    | TOKEN_PDFAILEVENTS pdFailEvtOptions { appendOption(TOKEN_PDFAILEVENTS, ""); }
    ;

type
    : TOKEN_RAID_TYPE TOKEN_EQUAL typeoption { appendOption(TOKEN_RAID_TYPE, $3); }
    | TOKEN_RAID_TYPE TOKEN_EQUAL TOKEN_CCINCON vdNo { appendOption(TOKEN_RAID_TYPE, $3); }
    | TOKEN_RAID_TYPE TOKEN_EQUAL TOKEN_LATEST latestNo { appendOption(TOKEN_RAID_TYPE, $3); }
    ;

typeoption
    : TOKEN_SINCEREBOOT
    | TOKEN_SINCESHUTDOWN
    | TOKEN_INCLUDEDELETED
    ;

// The filter option carries the first class word; each class adds its own flag.
filter
    : TOKEN_FILTER TOKEN_EQUAL filterOptions { appendOption(TOKEN_FILTER, $3); }
    ;

filterOptions
    : filterType
    | filterOptions TOKEN_COMMA filterType
    ;

filterType
    : TOKEN_PRINFO { appendOption(TOKEN_PRINFO, ""); }
    | TOKEN_EVENT_WARNING { appendOption(TOKEN_EVENT_WARNING, ""); }
    | TOKEN_EVENT_CRITICAL { appendOption(TOKEN_EVENT_CRITICAL, ""); }
    | TOKEN_EVENT_FATAL { appendOption(TOKEN_EVENT_FATAL, ""); }
    ;

optionalFileName
    : %empty
    | fileName
    ;

pdFailEvtOptions
    : optionalFileName
    | TOKEN_LASTONEDAY optionalFileName { appendOption(TOKEN_LASTONEDAY, ""); }
    | TOKEN_LASTSEQNUM TOKEN_EQUAL TOKEN_NUMBER optionalFileName { appendOption(TOKEN_LASTSEQNUM, $3); }
    | TOKEN_LASTONEDAY TOKEN_LASTSEQNUM TOKEN_EQUAL TOKEN_NUMBER optionalFileName
      {
          appendOption(TOKEN_LASTSEQNUM, $4);
          appendOption(TOKEN_LASTONEDAY, "");
      }
    ;

EvtDelete
    : CtrlNum TOKEN_DELETE TOKEN_EVENTS
      {
          setCommand(TOKEN_DELETE, TOKEN_CPID_CTRL_EVNT_INFO);
          appendOption(TOKEN_EVENTS, "");
      }
    ;

// ---- Terminal log, debug-queue log, NVRAM

TrmLgShow
    : CtrlNum TOKEN_DELETE TOKEN_TERMLOG { setCommand(TOKEN_DELETE, TOKEN_CPID_CTRL_TRMLOG); }
    | CtrlNum TOKEN_SET TOKEN_TERMLOG TOKEN_EQUAL trmlogsetoption
      {
          setCommand(TOKEN_SET, TOKEN_CPID_CTRL_TRMLOG);
          appendOption(TOKEN_TERMLOG, $5);
      }
    | CtrlNum TOKEN_SHOW TOKEN_TERMLOG
      {
          setCommand(TOKEN_SHOW, TOKEN_CPID_CTRL_TRMLOG);
          appendOption(TOKEN_RAID_TYPE, "contents");
      }
    | CtrlNum TOKEN_SHOW TOKEN_TERMLOG TOKEN_RAID_TYPE TOKEN_EQUAL trmlogtypeOption
      {
          setCommand(TOKEN_SHOW, TOKEN_CPID_CTRL_TRMLOG);
          appendOption(TOKEN_RAID_TYPE, $6);
      }
    ;

trmlogsetoption
    : TOKEN_ON
    | TOKEN_OFF
    | TOKEN_OFFTHISBOOT
    ;

trmlogtypeOption
    : TOKEN_CONTENTS
    | TOKEN_CONFIG
    ;

DequeueLgShow
    : CtrlNum TOKEN_SHOW TOKEN_DEQUEUELOG fileName { setCommand(TOKEN_SHOW, TOKEN_CPID_CTRL_DQLOG); }
    ;

NvramDelete
    : CtrlNum TOKEN_DELETE TOKEN_NVRAM { setCommand(TOKEN_DELETE, TOKEN_CPID_NVRAM); }
    ;

// ---- Drive-security keys: key, old key, pass phrase and key id in this fixed order

CtrlSecurity
    : CtrlNum TOKEN_SET securitykey oldsecuritykey passphrase securitykeyid
      { setCommand(TOKEN_SET, TOKEN_CPID_CTRL_SCRTY); }
    | CtrlNum TOKEN_SET securitykey passphrase securitykeyid
      { setCommand(TOKEN_SET, TOKEN_CPID_CTRL_SCRTY); }
    | CtrlNum TOKEN_SET TOKEN_SECURITYKEY TOKEN_KEYID TOKEN_EQUAL TOKEN_ALPHANUM_CONSTANT
      {
          setCommand(TOKEN_SET, TOKEN_CPID_CTRL_SCRTY);
          appendOption(TOKEN_KEYID, $6);
      }
    | CtrlNum TOKEN_SET TOKEN_SECURITYKEY fileName { setCommand(TOKEN_SET, TOKEN_CPID_CTRL_SCRTY); }
    | CtrlNum TOKEN_DELETE TOKEN_SECURITYKEY { setCommand(TOKEN_DELETE, TOKEN_CPID_CTRL_SCRTY); }
    | CtrlNum TOKEN_COMPARE securitykey { setCommand(TOKEN_COMPARE, TOKEN_CPID_CTRL_SCRTY); }
    | CtrlNum TOKEN_COMPARE TOKEN_SECURITYKEY fileName { setCommand(TOKEN_COMPARE, TOKEN_CPID_CTRL_SCRTY); }
    ;

securitykey
    : TOKEN_SECURITYKEY TOKEN_EQUAL TOKEN_ALPHANUM_CONSTANT { appendOption(TOKEN_SECURITYKEY, $3); }
    ;

oldsecuritykey
    : TOKEN_OLDSECURITYKEY TOKEN_EQUAL TOKEN_ALPHANUM_CONSTANT { appendOption(TOKEN_OLDSECURITYKEY, $3); }
    ;

passphrase
    : %empty
    | TOKEN_PASSPHRASE TOKEN_EQUAL TOKEN_ALPHANUM_CONSTANT { appendOption(TOKEN_PASSPHRASE, $3); }
    ;

securitykeyid
    : %empty
    | TOKEN_KEYID TOKEN_EQUAL TOKEN_ALPHANUM_CONSTANT { appendOption(TOKEN_KEYID, $3); }
    ;

// ---- Profiles

PrflShow
    : CtrlNum TOKEN_SHOW { setCommand(TOKEN_SHOW, TOKEN_CPID_CTRL_PRFL_INFO); } showPrflOptions
    ;

showPrflOptions
    : TOKEN_PROFILE { appendOption(TOKEN_PROFILE, ""); }
    | TOKEN_PROFILE_ID TOKEN_EQUAL TOKEN_NUMBER { appendOption(TOKEN_PROFILE_ID, $3); }
    ;

PrflSet
    : CtrlNum TOKEN_SET { setCommand(TOKEN_SET, TOKEN_CPID_CTRL_PRFL_INFO); } setPrflOptions
    ;

setPrflOptions
    : TOKEN_PROFILE TOKEN_PROFILE_ID TOKEN_EQUAL TOKEN_NUMBER { appendOption(TOKEN_PROFILE_ID, $4); }
    ;
