// IT-family controller settings: assembly and tracer numbers, host trace buffer (one per command).
//! commands: ItCtrlSet

ItCtrlSet
    : CtrlNum TOKEN_SET { setCommand(TOKEN_SET, TOKEN_CPID_IT_SET_CTRL_PROPS); } SetItCtrlOptionWithOring
    ;

// The identifiers keep their full text; the receiver bounds them to its fields.
// The trace-buffer switch is the id of ON or OFF; sizes come as maximum, minimum, decrement.
SetItCtrlOptionWithOring
    : TOKEN_ASSEMBLYNUMBER TOKEN_EQUAL TOKEN_ALPHANUM_CONSTANT { appendOption(TOKEN_ASSEMBLYNUMBER, $3); }
    | TOKEN_TRACERNUMBER TOKEN_EQUAL TOKEN_ALPHANUM_CONSTANT { appendOption(TOKEN_TRACERNUMBER, $3); }
    | TOKEN_HTB TOKEN_HTB_MAX TOKEN_EQUAL TOKEN_NUMBER TOKEN_HTB_MIN TOKEN_EQUAL TOKEN_NUMBER
          TOKEN_HTB_DEC_SIZE TOKEN_EQUAL TOKEN_NUMBER
      {
          appendTokenIdOption(TOKEN_HTB, TOKEN_ON);
          appendOption(TOKEN_HTB_MAX, $4);
          appendOption(TOKEN_HTB_MIN, $7);
          appendOption(TOKEN_HTB_DEC_SIZE, $10);
      }
    | TOKEN_HTB TOKEN_EQUAL TOKEN_ON TOKEN_HTB_MAX TOKEN_EQUAL TOKEN_NUMBER TOKEN_HTB_MIN TOKEN_EQUAL TOKEN_NUMBER
          TOKEN_HTB_DEC_SIZE TOKEN_EQUAL TOKEN_NUMBER
      {
          appendTokenIdOption(TOKEN_HTB, TOKEN_ON);
          appendOption(TOKEN_HTB_MAX, $6);
          appendOption(TOKEN_HTB_MIN, $9);
          appendOption(TOKEN_HTB_DEC_SIZE, $12);
      }
    | TOKEN_HTB TOKEN_EQUAL TOKEN_OFF { appendTokenIdOption(TOKEN_HTB, TOKEN_OFF); }
    ;
