// Drive-failure event options, link configuration and firmware debug: sub-settings, then the head option.

SetCtrlOption
    : TOKEN_PDFAILEVENT_OPT setpdfailOpt { appendOption(TOKEN_PDFAILEVENT_OPT, ""); }
    | TOKEN_LINK_INFO setlinkCfgOpt { appendOption(TOKEN_LINK_INFO, ""); }
    | TOKEN_DEBUG TOKEN_RAID_TYPE TOKEN_EQUAL TOKEN_NUMBER debugCommand
      {
          appendOption(TOKEN_DEBUG, "");
          appendOption(TOKEN_RAID_TYPE, $4);
      }
    | TOKEN_DEBUG debugReset { appendOption(TOKEN_DEBUG, ""); }
    ;

setpdfailOpt
    : pdFailprop
    | setpdfailOpt pdFailprop
    ;

pdFailprop
    : detectionOpt
    | correctiveOpt
    | thresoldOpt
    ;

detectionOpt
    : TOKEN_DETECTION_TYPE TOKEN_EQUAL TOKEN_NUMBER { appendOption(TOKEN_DETECTION_TYPE, $3); }
    ;

correctiveOpt
    : TOKEN_CORRECTIVE_ACTION TOKEN_EQUAL TOKEN_NUMBER { appendOption(TOKEN_CORRECTIVE_ACTION, $3); }
    ;

thresoldOpt
    : TOKEN_ERROR_THRESOLD TOKEN_EQUAL TOKEN_NUMBER { appendOption(TOKEN_ERROR_THRESOLD, $3); }
    ;

// One connector-name option per name, then the whole text: a single name yields the pair
// of connectors the setter reads.
setlinkCfgOpt
    : TOKEN_CONNECTOR_NAME TOKEN_EQUAL LinkAlphaNum TOKEN_LINK_CONFIG_ID TOKEN_EQUAL TOKEN_NUMBER
      {
          appendOption(TOKEN_CONNECTOR_NAME, $3);
          appendOption(TOKEN_LINK_CONFIG_ID, $6);
      }
    | TOKEN_LINK_CONFIG_ID TOKEN_EQUAL TOKEN_NUMBER { appendOption(TOKEN_LINK_CONFIG_ID, $3); }
    ;

debugCommand
    : debugOpt
    | debugOpt debugLevel
    ;

debugOpt
    : TOKEN_OPTION TOKEN_EQUAL TOKEN_NUMBER { appendOption(TOKEN_OPTION, $3); }
    ;

debugLevel
    : TOKEN_LEVEL TOKEN_EQUAL TOKEN_ALPHANUM_CONSTANT { appendOption(TOKEN_LEVEL, $3); }
    ;

debugReset
    : TOKEN_RESET TOKEN_ALL { appendOption(TOKEN_RESET, ""); }
    ;
