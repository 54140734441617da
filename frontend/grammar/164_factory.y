// Factory defaults and settings, version compares, SAS address and out-of-band management mode.
//! commands: CtrlFac setFactorySettings getFactorySettings compareFactorySettings
//! commands: compareRawFactorySettings compareITversion SasAddSet SashiCtrlOpt SasCtrlOpt oobCtrlOpt

// "set factory" records verb and factory option before the rest is read.
CtrlFac
    : CtrlNum TOKEN_SET TOKEN_FACTORY
      {
          setVerb(TOKEN_SET);
          appendOption(TOKEN_FACTORY, "");
      }
          ctrlFacRest
    | CtrlNum TOKEN_COMPARE TOKEN_FACTORY fileName
      {
          setCommand(TOKEN_SET, TOKEN_CPID_SET_FACTORY_SETTINGS);
          appendOption(TOKEN_COMPARE, "");
      }
    ;

ctrlFacRest
    : TOKEN_DEFAULTS
      {
          setProcessorId(TOKEN_CPID_SET_FACTORY_DEFAULTS);
          appendOption(TOKEN_DEFAULTS, "");
      }
    | CtrlFacSetOptions fileName { setProcessorId(TOKEN_CPID_SET_FACTORY_SETTINGS); }
    ;

CtrlFacSetOptions
    : %empty
    | TOKEN_SETPCIDATA { appendOption(TOKEN_SETPCIDATA, ""); }
    | TOKEN_SETMFGDATA { appendOption(TOKEN_SETMFGDATA, ""); }
    | TOKEN_SETMFCDATA { appendOption(TOKEN_SETMFCDATA, ""); }
    | TOKEN_SASADDRESS { appendOption(TOKEN_SASADDRESS, ""); }
    ;

getFactorySettings
    : CtrlNum TOKEN_GET TOKEN_FACTORY_SETTINGS fileName
      { setCommand(TOKEN_GET, TOKEN_CPID_CTRL_GET_FACTORY_SETTINGS); }
    ;

setFactorySettings
    : CtrlNum TOKEN_SET TOKEN_FACTORY_SETTINGS fileName
      { setCommand(TOKEN_SET, TOKEN_CPID_CTRL_SET_FACTORY_SETTINGS); }
    ;

compareFactorySettings
    : CtrlNum TOKEN_COMPARE TOKEN_FACTORY_SETTINGS fileName
      { setCommand(TOKEN_COMPARE, TOKEN_CPID_CTRL_COMPARE_FACTORY_SETTINGS); }
    ;

compareRawFactorySettings
    : CtrlNum TOKEN_COMPARE TOKEN_FACTORY_SETTINGS TOKEN_RAW fileName
      {
          setCommand(TOKEN_COMPARE, TOKEN_CPID_CTRL_COMPARE_FACTORY_SETTINGS);
          appendOption(TOKEN_RAW, $4);
      }
    ;

// ---- Version compares

compareITversion
    : CtrlNum TOKEN_COMPARE TOKEN_FIRMWARE TOKEN_VER TOKEN_EQUAL TOKEN_ALPHANUM_CONSTANT
      {
          setCommand(TOKEN_COMPARE, TOKEN_CPID_CTRL_TEST);
          appendOption(TOKEN_FIRMWARE, "");
          appendOption(TOKEN_VER, $6);
      }
    | CtrlNum TOKEN_COMPARE TOKEN_FWPRODID TOKEN_VER TOKEN_EQUAL TOKEN_ALPHANUM_CONSTANT
      {
          setCommand(TOKEN_COMPARE, TOKEN_CPID_CTRL_TEST);
          appendOption(TOKEN_FWPRODID, "");
          appendOption(TOKEN_VER, $6);
      }
    | CtrlNum TOKEN_COMPARE TOKEN_SSID TOKEN_VER TOKEN_EQUAL TOKEN_ALPHANUM_CONSTANT
      {
          setCommand(TOKEN_COMPARE, TOKEN_CPID_CTRL_TEST);
          appendOption(TOKEN_SSID, "");
          appendOption(TOKEN_VER, $6);
      }
    | CtrlNum TOKEN_COMPARE TOKEN_BIOS TOKEN_VER TOKEN_EQUAL TOKEN_ALPHANUM_CONSTANT
      {
          setCommand(TOKEN_COMPARE, TOKEN_CPID_CTRL_TEST);
          appendOption(TOKEN_BIOS, "");
          appendOption(TOKEN_VER, $6);
      }
    ;

// ---- SAS address: the texts keep their full value, the receiver bounds them.

SasAddSet
    : CtrlNum TOKEN_SET TOKEN_SASADDRESS TOKEN_EQUAL TOKEN_ALPHANUM_CONSTANT
      {
          setCommand(TOKEN_SET, TOKEN_CPID_SET_SASADDRESS);
          appendOption(TOKEN_SASADDRESS, $5);
      }
    ;

SashiCtrlOpt
    : CtrlNum TOKEN_SET sashi sasLow sasAddressMethod { setCommand(TOKEN_SET, TOKEN_CPID_IT_SET_CTRL_PROPS); }
    ;

sashi
    : TOKEN_SASADDHI TOKEN_EQUAL TOKEN_ALPHANUM_CONSTANT { appendOption(TOKEN_SASADDHI, $3); }
    ;

sasLow
    : TOKEN_SASADDLOW TOKEN_EQUAL TOKEN_ALPHANUM_CONSTANT { appendOption(TOKEN_SASADDLOW, $3); }
    ;

SasCtrlOpt
    : CtrlNum TOKEN_SET sasAdd sasAddressMethod { setCommand(TOKEN_SET, TOKEN_CPID_IT_SET_CTRL_PROPS); }
    ;

sasAdd
    : TOKEN_SASADD TOKEN_EQUAL TOKEN_ALPHANUM_CONSTANT { appendOption(TOKEN_SASADD, $3); }
    ;

sasAddressMethod
    : %empty
    | TOKEN_DEVICENAME { appendOption(TOKEN_DEVICENAME, ""); }
    | TOKEN_METHODPORT { appendOption(TOKEN_METHODPORT, ""); }
    ;

// ---- Out-of-band management. "i2c" scans as the word "i", the number 2 and the controller
// letter; the mode word's own text is what the processor reads.

oobCtrlOpt
    : CtrlNum TOKEN_SET TOKEN_OOB TOKEN_MODE TOKEN_EQUAL TOKEN_PCIE TOKEN_PAYLOAD TOKEN_EQUAL TOKEN_NUMBER
          TOKEN_PACKET TOKEN_EQUAL TOKEN_NUMBER
      {
          setCommand(TOKEN_SET, TOKEN_CPID_OOBINFO);
          appendOption(TOKEN_SET, $6);
          appendOption(TOKEN_PAYLOAD, $9);
          appendOption(TOKEN_PACKET, $12);
      }
    | CtrlNum TOKEN_SET TOKEN_OOB TOKEN_MODE TOKEN_EQUAL TOKEN_I i2cNumber TOKEN_OBJ_CONTROLLER
          TOKEN_PAYLOAD TOKEN_EQUAL TOKEN_NUMBER TOKEN_PACKET TOKEN_EQUAL TOKEN_NUMBER
      {
          setCommand(TOKEN_SET, TOKEN_CPID_OOBINFO);
          appendOption(TOKEN_SET, $6);
          appendOption(TOKEN_PAYLOAD, $11);
          appendOption(TOKEN_PACKET, $14);
      }
    | CtrlNum TOKEN_SHOW TOKEN_OOB
      {
          setCommand(TOKEN_SHOW, TOKEN_CPID_OOBINFO);
          appendOption(TOKEN_SHOW, "");
      }
    ;

i2cNumber
    : TOKEN_NUMBER
      {
          appendOption(TOKEN_I, $1);
          KeyValue* first = optionAt(TOKEN_I, 0);
          RAV_CHECK(first && leadingNumber(first->getValueCStr()) == 2, RAV_MSG_RANGE_OR_COUNT);
      }
    ;
