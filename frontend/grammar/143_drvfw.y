// Drive and enclosure firmware download: numeric modes, mode E (download), mode F (activate), status.
//! commands: EnclFWDwnld drvFWDwnld

// The enclosure path is written out so that "eall" is refused; every element is bounded as it is read.
EnclFWDwnld
    : CtrlNum TOKEN_SLASH TOKEN_OBJ_ENCLOSURE EnclNumList TOKEN_DOWNLOAD enclFwDownloadOptions
      { setCommand(TOKEN_DOWNLOAD, TOKEN_CPID_PD_FW_DOWNLOAD); }
    ;

enclFwDownloadOptions
    : pathName forceActivateOption modeOption bufferIDOption
    | pathName modeOption bufferIDOption
    | pathName enclModeOptionE bufferIDOption
    | modeOptionF bufferIDOption
    ;

drvFWDwnld
    : PdNum TOKEN_DOWNLOAD drvFwDownloadOptions { setCommand(TOKEN_DOWNLOAD, TOKEN_CPID_PD_FW_DOWNLOAD); }
    ;

drvFwDownloadOptions
    : pathName sataBridgeOption modeOption parallel
    | pathName modeOption parallel
    | pathName modeOptionE
    | modeOptionF
    | TOKEN_STATUS { appendOption(TOKEN_STATUS, ""); }
    ;

modeOption
    : %empty
    | TOKEN_MODE TOKEN_EQUAL TOKEN_NUMBER { appendOption(TOKEN_MODE, $3); }
    ;

bufferIDOption
    : %empty
    | TOKEN_BUFFERID TOKEN_EQUAL TOKEN_NUMBER { appendOption(TOKEN_BUFFERID, $3); }
    ;

forceActivateOption
    : TOKEN_FORCEACTIVATE { appendOption(TOKEN_FORCEACTIVATE, ""); }
    ;

sataBridgeOption
    : TOKEN_SATA_BRIDGE { appendOption(TOKEN_SATA_BRIDGE, ""); }
    ;

parallel
    : %empty
    | TOKEN_PARALLEL forceOption { appendOption(TOKEN_PARALLEL, ""); }
    ;

offlineOption
    : %empty
    | TOKEN_OFFLINE { appendOption(TOKEN_OFFLINE, ""); }
    ;

// "mode=e" and "mode=f" arrive as the enclosure and foreign object words.
modeOptionE
    : TOKEN_MODE TOKEN_EQUAL TOKEN_OBJ_ENCLOSURE offlineOption
      {
          appendOption(TOKEN_MODE, "");
          appendOption(TOKEN_MODE_E, "");
      }
    | TOKEN_MODE TOKEN_EQUAL TOKEN_OBJ_ENCLOSURE offlineOption TOKEN_ACTIVATENOW
      {
          appendOption(TOKEN_ACTIVATENOW, "");
          appendOption(TOKEN_MODE, "");
          appendOption(TOKEN_MODE_E, "");
      }
    | TOKEN_MODE TOKEN_EQUAL TOKEN_OBJ_ENCLOSURE offlineOption TOKEN_ACTIVATENOW delay
      {
          appendOption(TOKEN_ACTIVATENOW, "");
          appendOption(TOKEN_MODE, "");
          appendOption(TOKEN_MODE_E, "");
      }
    ;

enclModeOptionE
    : TOKEN_MODE TOKEN_EQUAL TOKEN_OBJ_ENCLOSURE offlineOption
      {
          appendOption(TOKEN_MODE, "");
          appendOption(TOKEN_MODE_E, "");
      }
    | TOKEN_MODE TOKEN_EQUAL TOKEN_OBJ_ENCLOSURE offlineOption TOKEN_FORCEACTIVATE
      {
          appendOption(TOKEN_FORCEACTIVATE, "");
          appendOption(TOKEN_MODE, "");
          appendOption(TOKEN_MODE_E, "");
      }
    | TOKEN_MODE TOKEN_EQUAL TOKEN_OBJ_ENCLOSURE offlineOption TOKEN_FORCEACTIVATE delay
      {
          appendOption(TOKEN_FORCEACTIVATE, "");
          appendOption(TOKEN_MODE, "");
          appendOption(TOKEN_MODE_E, "");
      }
    ;

modeOptionF
    : TOKEN_MODE TOKEN_EQUAL TOKEN_FOREIGN offlineOption
      {
          appendOption(TOKEN_MODE, "");
          appendOption(TOKEN_MODE_F, "");
      }
    | TOKEN_MODE TOKEN_EQUAL TOKEN_FOREIGN offlineOption delay
      {
          appendOption(TOKEN_MODE, "");
          appendOption(TOKEN_MODE_F, "");
      }
    ;
