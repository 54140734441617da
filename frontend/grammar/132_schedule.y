// Patrol-read and consistency-check settings: a set command of its own, head option last.
//! commands: SetSchd

SetSchd
    : CtrlNum TOKEN_SET { setCommand(TOKEN_SET, TOKEN_CPID_SET_CTRL_PROPS); } setScheduling
    ;

setScheduling
    : TOKEN_PATROLREAD setproprOr { appendOption(TOKEN_PATROLREAD, ""); }
    | TOKEN_PATROLREAD TOKEN_EQUAL TOKEN_OFF { appendOption(TOKEN_PATROLREAD, $3); }
    | TOKEN_CC setCCor { appendOption(TOKEN_CC, ""); }
    ;

setproprOr
    : setprprop
    | setproprOr setprprop
    ;

setprprop
    : onoffmodePR
    | delay
    | starttime
    | maxconpd
    | includessd
    | uncgfareas
    | excludevd
    ;

setCCor
    : setccprop
    | setCCor setccprop
    ;

setccprop
    : modeCC
    | delay
    | starttime
    | excludevd
    ;

// "=on" leaves no option of its own; a mode must follow it.
onoffmodePR
    : TOKEN_EQUAL TOKEN_ON modepr
    | modepr
    ;

modepr
    : TOKEN_MODE TOKEN_EQUAL modeprinfo { appendOption(TOKEN_MODE, $3); }
    ;

modeprinfo
    : TOKEN_MUXAUTO
    | TOKEN_MANUAL
    ;

modeCC
    : TOKEN_EQUAL cc_off_seq_conc { appendOption(TOKEN_MODE, $2); }
    ;

cc_off_seq_conc
    : TOKEN_OFF
    | TOKEN_SEQ
    | TOKEN_CONC
    ;

delay
    : TOKEN_DELAY TOKEN_EQUAL TOKEN_NUMBER { appendOption(TOKEN_DELAY, $3); }
    ;

// Year/month/day, a blank, then the hour; passed as typed for the setter to check.
starttime
    : TOKEN_STARTTIME TOKEN_EQUAL TOKEN_NUMBER TOKEN_SLASH TOKEN_NUMBER TOKEN_SLASH TOKEN_NUMBER TOKEN_NUMBER
      {
          appendOption(TOKEN_STARTTIME, $3);
          appendOption(TOKEN_STARTTIME, $5);
          appendOption(TOKEN_STARTTIME, $7);
          appendOption(TOKEN_STARTTIME, $8);
      }
    ;

maxconpd
    : TOKEN_MAXCONCURRENT_PD TOKEN_EQUAL TOKEN_NUMBER { appendOption(TOKEN_MAXCONCURRENT_PD, $3); }
    ;

includessd
    : TOKEN_INCLUDESSDS TOKEN_EQUAL vwOnOffOptions { appendOption(TOKEN_INCLUDESSDS, $3); }
    | TOKEN_INCLUDESSDS TOKEN_EQUAL TOKEN_ONLYMIXED { appendOption(TOKEN_INCLUDESSDS, $3); }
    ;

uncgfareas
    : TOKEN_UNCFGAREAS TOKEN_EQUAL vwOnOffOptions { appendOption(TOKEN_UNCFGAREAS, $3); }
    ;

excludevd
    : TOKEN_EXCLUDE_VD TOKEN_EQUAL VDNumberList { appendOption(TOKEN_EXCLUDE_VD, $1); }
    | TOKEN_EXCLUDE_VD TOKEN_EQUAL TOKEN_NONE { appendOption(TOKEN_EXCLUDE_VD, $3); }
    ;
