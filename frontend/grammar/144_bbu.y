// Battery and flash-backup module: show, set, learn cycle, retention test, manufacturing data, energy pack.
//! commands: CtrlBBUSet CtrlBBUMfg CtrlBBUShow CtrlMCBBUShow RetentionTest

CtrlNumBbu
    : CtrlNum TOKEN_SLASH TOKEN_OBJ_BBU { appendOption(TOKEN_OBJ_BBU, ""); }
    | CtrlNum TOKEN_SLASH TOKEN_OBJ_OV { appendOption(TOKEN_OBJ_OV, ""); }
    ;

CtrlBBUSet
    : CtrlNumBbu bbuSetCmdOpt
    ;

bbuSetCmdOpt
    : TOKEN_SET { setCommand(TOKEN_SET, TOKEN_CPID_CTRL_BBUSET); } bbuSetOptWithOring
    | TOKEN_START { setCommand(TOKEN_START, TOKEN_CPID_CTRL_BBUSET); } bbuJobString
    ;

bbuJobString
    : TOKEN_LEARNJOB { appendOption(TOKEN_LEARNJOB, ""); }
    ;

bbuSetOptWithOring
    : bbuSetOpt
    | bbuSetOptWithOring bbuSetOpt
    ;

// The learn start time is a day and an hour: two options of one id, the day first.
bbuSetOpt
    : TOKEN_BBULEARN_INT TOKEN_EQUAL TOKEN_NUMBER { appendOption(TOKEN_BBULEARN_INT, $3); }
    | TOKEN_BBUMODE TOKEN_EQUAL TOKEN_NUMBER { appendOption(TOKEN_BBUMODE, $3); }
    | TOKEN_BBUAUTOLEARNMODE TOKEN_EQUAL TOKEN_NUMBER { appendOption(TOKEN_BBUAUTOLEARNMODE, $3); }
    | TOKEN_POWERMODE TOKEN_EQUAL TOKEN_SLEEP { appendOption(TOKEN_POWERMODE, $3); }
    | TOKEN_WRITEACCESS TOKEN_EQUAL TOKEN_SEALED { appendOption(TOKEN_WRITEACCESS, $3); }
    | TOKEN_BBULEARN_STARTTIME TOKEN_EQUAL TOKEN_OFF { appendOption(TOKEN_BBULEARN_STARTTIME, $3); }
    | TOKEN_BBULEARN_STARTTIME TOKEN_EQUAL learnDay TOKEN_NUMBER
      {
          appendOption(TOKEN_BBULEARN_STARTTIME, $3);
          appendOption(TOKEN_BBULEARN_STARTTIME, $4);
      }
    ;

learnDay
    : TOKEN_SUN
    | TOKEN_MON
    | TOKEN_TUE
    | TOKEN_WED
    | TOKEN_THU
    | TOKEN_FRI
    | TOKEN_SAT
    ;

RetentionTest
    : CtrlNumBbu TOKEN_START TOKEN_RETENTIONTEST
      {
          setCommand(TOKEN_START, TOKEN_CPID_BBU_RETENTIONTEST);
          appendOption(TOKEN_RETENTIONTEST, "");
      }
    ;

CtrlBBUMfg
    : CtrlNumBbu TOKEN_SET TOKEN_MFG fileName
      {
          setCommand(TOKEN_SET, TOKEN_CPID_CTRL_BBUMFG);
          appendOption(TOKEN_MFG, "");
      }
    ;

CtrlBBUShow
    : CtrlNumBbu TOKEN_SHOW { setCommand(TOKEN_SHOW, TOKEN_CPID_CTRL_BBUINFO); } bbuShowCmdOptWithOring
    ;

// A bare "show" asks for the summary; any words replace it.
bbuShowCmdOptWithOring
    : %empty { appendOption(TOKEN_BBU_SHOW, ""); }
    | bbuShowOptList
    ;

bbuShowOptList
    : bbuShowOpt
    | bbuShowOptList bbuShowOpt
    ;

bbuShowOpt
    : TOKEN_ALL { appendOption(TOKEN_ALL, ""); }
    | TOKEN_STATUS { appendOption(TOKEN_STATUS, ""); }
    | TOKEN_LEARNJOB { appendOption(TOKEN_LEARNJOB, ""); }
    | TOKEN_BBU_PROP { appendOption(TOKEN_BBU_PROP, ""); }
    | TOKEN_MODES { appendOption(TOKEN_MODES, ""); }
    | TOKEN_BBU_GASGAUGEGEEPDATA TOKEN_OFFSET TOKEN_EQUAL TOKEN_ALPHANUM_CONSTANT TOKEN_NUMBYTES TOKEN_EQUAL TOKEN_NUMBER
      {
          appendOption(TOKEN_BBU_GASGAUGEGEEPDATA, "");
          appendOption(TOKEN_OFFSET, $4);
          appendOption(TOKEN_NUMBYTES, $7);
      }
    ;

CtrlMCBBUShow
    : CtrlNum TOKEN_SHOW TOKEN_ENERGYPACK
      {
          setCommand(TOKEN_SHOW, TOKEN_CPID_CTRL_MCINFO);
          appendOption(TOKEN_ENERGYPACK, "");
      }
    ;
