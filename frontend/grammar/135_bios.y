// BIOS state, boot mode, boot selection and device exposure; stop-on-error style switches.

SetCtrlOption
    : TOKEN_BIOS TOKEN_STATE TOKEN_EQUAL vwOnOffOptions { appendOption(TOKEN_BIOS, $4); }
    | TOKEN_BIOS TOKEN_STATE TOKEN_EQUAL vwOnOffOptions ctrlBiosOpt { appendOption(TOKEN_BIOS, $4); }
    | TOKEN_BIOS ctrlBiosOpt
    | TOKEN_STOPONERROR TOKEN_EQUAL vwOnOffOptions { appendOption(TOKEN_STOPONERROR, $3); }
    | TOKEN_HEADLESSCONTINUEONERROR TOKEN_EQUAL vwOnOffOptions { appendOption(TOKEN_HEADLESSCONTINUEONERROR, $3); }
    | TOKEN_HEADLESSAFEMODE TOKEN_EQUAL vwOnOffOptions { appendOption(TOKEN_HEADLESSAFEMODE, $3); }
    ;

// Mode and automatic boot selection in either order, each once; device exposure alone.
ctrlBiosOpt
    : BIOSModeOpt
    | BiosAbsOpt
    | BIOSModeOpt BiosAbsOpt
    | BiosAbsOpt BIOSModeOpt
    | BiosDevExp
    ;

// The mode travels as the id of its word; the setter maps the four ids to boot modes 0 to 3.
BIOSModeOpt
    : TOKEN_MODE TOKEN_EQUAL TOKEN_STOPONERROR { appendTokenIdOption(TOKEN_BIOSMODE, TOKEN_STOPONERROR); }
    | TOKEN_MODE TOKEN_EQUAL TOKEN_BYPASSERROR { appendTokenIdOption(TOKEN_BIOSMODE, TOKEN_BYPASSERROR); }
    | TOKEN_MODE TOKEN_EQUAL TOKEN_HEADLESSCONTINUEONERROR
      { appendTokenIdOption(TOKEN_BIOSMODE, TOKEN_HEADLESSCONTINUEONERROR); }
    | TOKEN_MODE TOKEN_EQUAL TOKEN_HEADLESSAFEMODE { appendTokenIdOption(TOKEN_BIOSMODE, TOKEN_HEADLESSAFEMODE); }
    ;

BiosAbsOpt
    : TOKEN_ABS TOKEN_EQUAL vwOnOffOptions { appendOption(TOKEN_ABS, $3); }
    ;

BiosDevExp
    : TOKEN_DEVICEEXPOSURE TOKEN_EQUAL TOKEN_NUMBER { appendOption(TOKEN_DEVICEEXPOSURE, $3); }
    ;
