// Start rules, trailing output options and small shared nonterminals.
//! expect: 1

clOption
    : CliYaccInit standAlonePageOp
    | CliYaccInit VWclOption printeropwithnolog
    ;

CliYaccInit
    : %empty { cliYaccInit(); }
    ;

standAlonePageOp
    : TOKEN_PAGE { generalHelp(); }
    ;

VWclOption
    : VWclSubOption
    | VWclSubOption vxOnly
    ;

vxOnly
    : TOKEN_VXONLY { appendOption(TOKEN_VXONLY, ""); }
    ;

printeropwithnolog
    : %empty
    | printerop
    | nologoption
    | printerop nologoption
    | nologoption printerop
    ;

nologoption
    : TOKEN_NOLOG { appendOption(TOKEN_NOLOG, ""); }
    ;

printerop
    : TOKEN_SET_LOG_FILE_NAME { appendOption(TOKEN_LOG_FILE, "RavSAS.log"); }
    | TOKEN_SET_LOG_FILE_NAME TOKEN_EQUAL TOKEN_ALPHANUM_CONSTANT { appendOption(TOKEN_LOG_FILE, $3); }
    | TOKEN_JSON { setOutputFormat(CmdObject::kOutputJson); }
    | TOKEN_PAGE { setPageLength(20); }
    | TOKEN_PAGE TOKEN_EQUAL valueOpt { setPageLength(leadingNumber($3)); }
    ;

valueOpt
    : TOKEN_ALPHANUM_CONSTANT
    | TOKEN_NUMBER
    ;

vwOnOffOptions
    : TOKEN_ON
    | TOKEN_OFF
    ;

vwenDisableOptions
    : TOKEN_VWENABLE
    | TOKEN_DISABLE
    ;

vwOffLowOptions
    : TOKEN_LOW
    | TOKEN_OFF
    ;

onOffOption
    : TOKEN_ON { appendOption(TOKEN_ON, ""); }
    | TOKEN_OFF { appendOption(TOKEN_OFF, ""); }
    ;

forceOption
    : %empty
    | TOKEN_FORCE { appendOption(TOKEN_FORCE, ""); }
    ;
