// Configuration save and restore, configuration pages and hardware-device pages.
//! commands: FactoryConfigPage FactoryHwDevicePage SetGetConfig

SetGetConfig
    : CtrlNum TOKEN_SET TOKEN_CONFIG fileName { setCommand(TOKEN_SET, TOKEN_CPID_SET_GET_CONFIG); }
    | CtrlNum TOKEN_GET TOKEN_CONFIG fileName { setCommand(TOKEN_GET, TOKEN_CPID_SET_GET_CONFIG); }
    ;

FactoryConfigPage
    : CtrlNum TOKEN_GET TOKEN_CONFIG_PAGE ConfigPageOptions
      { setCommand(TOKEN_GET, TOKEN_CPID_FACTORY_CONFIG_PAGE); }
    | CtrlNum TOKEN_SET TOKEN_CONFIG_PAGE ConfigPageOptions
      { setCommand(TOKEN_SET, TOKEN_CPID_FACTORY_CONFIG_PAGE); }
    ;

FactoryHwDevicePage
    : CtrlNum TOKEN_GET TOKEN_HW_DEVICE HwDevicePageOptions
      { setCommand(TOKEN_GET, TOKEN_CPID_FACTORY_HWDEVICE_PAGE); }
    | CtrlNum TOKEN_SET TOKEN_HW_DEVICE HwDevicePageOptions
      { setCommand(TOKEN_SET, TOKEN_CPID_FACTORY_HWDEVICE_PAGE); }
    ;

ConfigPageOptions
    : persistentOption pageTypeOption pageNumOption pageAddrOption fileName
    ;

persistentOption
    : %empty
    | TOKEN_PERSISTENT { appendOption(TOKEN_PERSISTENT, ""); }
    ;

pageTypeOption
    : TOKEN_PAGETYPE TOKEN_EQUAL TOKEN_ALPHANUM_CONSTANT { appendOption(TOKEN_PAGETYPE, $3); }
    ;

pageNumOption
    : TOKEN_PAGENUM TOKEN_EQUAL TOKEN_NUMBER { appendOption(TOKEN_PAGENUM, $3); }
    ;

pageAddrOption
    : TOKEN_PAGEADDRESS TOKEN_EQUAL TOKEN_NUMBER { appendOption(TOKEN_PAGEADDRESS, $3); }
    ;

// The device type is appended last, after the file options.
HwDevicePageOptions
    : TOKEN_DEVICETYPE TOKEN_EQUAL TOKEN_NUMBER busNumSlaveAddrOption startOffsetandSizeOption fileName
      { appendOption(TOKEN_DEVICETYPE, $3); }
    | TOKEN_DEVICETYPE TOKEN_EQUAL TOKEN_NUMBER pathNameOneFwType pathNameTwoFwType
      { appendOption(TOKEN_DEVICETYPE, $3); }
    ;

busNumSlaveAddrOption
    : %empty
    | TOKEN_BUS TOKEN_EQUAL TOKEN_NUMBER TOKEN_SLAVEADDRESS TOKEN_EQUAL TOKEN_ALPHANUM_CONSTANT
      {
          appendOption(TOKEN_BUS, $3);
          appendOption(TOKEN_SLAVEADDRESS, $6);
      }
    ;

// The size stays as typed: it is a byte count, not a size with a unit.
startOffsetandSizeOption
    : %empty
    | TOKEN_OFFSET TOKEN_EQUAL TOKEN_ALPHANUM_CONSTANT { appendOption(TOKEN_OFFSET, $3); }
    | TOKEN_OFFSET TOKEN_EQUAL TOKEN_ALPHANUM_CONSTANT TOKEN_SIZE TOKEN_EQUAL TOKEN_NUMBER
      {
          appendOption(TOKEN_OFFSET, $3);
          appendOption(TOKEN_SIZE, $6);
      }
    ;
