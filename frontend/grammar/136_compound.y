// Performance mode, copyback, controller time, backplane, protection information, emergency spares.

SetCtrlOption
    : TOKEN_PERFMODE TOKEN_EQUAL TOKEN_NUMBER { appendOption(TOKEN_PERFMODE, $3); }
    | TOKEN_PERFMODE TOKEN_EQUAL TOKEN_NUMBER ctrlPerfModeOpt { appendOption(TOKEN_PERFMODE, $3); }
    // The word itself as the value: tune the current mode without changing it.
    | TOKEN_PERFMODE ctrlPerfModeOpt { appendOption(TOKEN_PERFMODE, $1); }
    // The setter takes the option right after the copyback switch as its type.
    | TOKEN_COPYBACK TOKEN_EQUAL vwOnOffOptions { appendOption(TOKEN_COPYBACK, $3); } copyBackType
    | TOKEN_TIME TOKEN_EQUAL timeOpt
    | TOKEN_AUTOBACKPLANE TOKEN_MODE TOKEN_EQUAL TOKEN_NUMBER { appendOption(TOKEN_AUTOBACKPLANE, $4); }
    | TOKEN_AUTOBACKPLANE TOKEN_EXPOSE TOKEN_EQUAL vwOnOffOptions { appendOption(TOKEN_EXPOSE, $4); }
    | TOKEN_AUTOBACKPLANE TOKEN_MODE TOKEN_EQUAL TOKEN_NUMBER TOKEN_EXPOSE TOKEN_EQUAL vwOnOffOptions
      {
          appendOption(TOKEN_AUTOBACKPLANE, $4);
          appendOption(TOKEN_EXPOSE, $7);
      }
    | TOKEN_PI TOKEN_STATE TOKEN_EQUAL vwOnOffOptions { appendOption(TOKEN_PI, $4); }
    | TOKEN_PI TOKEN_IMPORT TOKEN_EQUAL vwOnOffOptions { appendOption(TOKEN_IMPORT, $4); }
    | TOKEN_PI TOKEN_STATE TOKEN_EQUAL vwOnOffOptions TOKEN_IMPORT TOKEN_EQUAL vwOnOffOptions
      {
          appendOption(TOKEN_PI, $4);
          appendOption(TOKEN_IMPORT, $7);
      }
    | TOKEN_PI TOKEN_IMPORT TOKEN_EQUAL vwOnOffOptions TOKEN_STATE TOKEN_EQUAL vwOnOffOptions
      {
          appendOption(TOKEN_IMPORT, $4);
          appendOption(TOKEN_PI, $7);
      }
    | TOKEN_ENBL_GHSP TOKEN_STATE TOKEN_EQUAL vwOnOffOptions { appendOption(TOKEN_ENBL_GHSP, $4); }
    | TOKEN_ENBL_GHSP TOKEN_STATE TOKEN_EQUAL vwOnOffOptions eghsCtrlOptions { appendOption(TOKEN_ENBL_GHSP, $4); }
    | TOKEN_ENBL_GHSP eghsCtrlOptions
    ;

// Latency and I/Os-to-order never stand together.
ctrlPerfModeOpt
    : maxflushOpt
    | numIOOrderOpt
    | maxPDLatOpt
    | maxflushOpt numIOOrderOpt
    | numIOOrderOpt maxflushOpt
    | maxPDLatOpt maxflushOpt
    | maxflushOpt maxPDLatOpt
    ;

maxflushOpt
    : TOKEN_MAXFLUSHLINES TOKEN_EQUAL TOKEN_NUMBER { appendOption(TOKEN_MAXFLUSHLINES, $3); }
    ;

numIOOrderOpt
    : TOKEN_NUMIOSTOORDER TOKEN_EQUAL TOKEN_NUMBER { appendOption(TOKEN_NUMIOSTOORDER, $3); }
    ;

maxPDLatOpt
    : TOKEN_MAXPDLATENCYMS TOKEN_EQUAL TOKEN_NUMBER { appendOption(TOKEN_MAXPDLATENCYMS, $3); }
    ;

copyBackType
    : TOKEN_RAID_TYPE TOKEN_EQUAL copyBackOptions { appendOption(TOKEN_RAID_TYPE, $3); }
    ;

copyBackOptions
    : TOKEN_ALL
    | TOKEN_SMART_SSD
    | TOKEN_SMART_HDD
    | TOKEN_CTRL
    ;

// Date as yyyymmdd, a blank, hh:mm:ss; the setter reads the four options in this order.
timeOpt
    : TOKEN_NUMBER TOKEN_NUMBER TOKEN_COLON TOKEN_NUMBER TOKEN_COLON TOKEN_NUMBER
      {
          appendOption(TOKEN_TIME, $1);
          appendOption(TOKEN_TIME, $2);
          appendOption(TOKEN_TIME, $4);
          appendOption(TOKEN_TIME, $6);
      }
    | TOKEN_SYSTEMTIME { appendOption(TOKEN_TIME, $1); }
    ;

eghsCtrlOptions
    : eghsSmarterOpt
    | eghsUGOption
    | eghsUGOption eghsSmarterOpt
    | eghsSmarterOpt eghsUGOption
    ;

eghsUGOption
    : TOKEN_ENBL_UG TOKEN_EQUAL vwOnOffOptions { appendOption(TOKEN_ENBL_UG, $3); }
    ;

eghsSmarterOpt
    : TOKEN_ENBL_SMARTER TOKEN_EQUAL vwOnOffOptions { appendOption(TOKEN_ENBL_SMARTER, $3); }
    ;
