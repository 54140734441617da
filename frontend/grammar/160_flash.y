// Controller firmware download, complete and component flash, flash erase, image upload; file operands.
//! commands: FlashCtrlFw FlashCompleteCtrlFw FlashErase CtrlErase GetImage

// ---- File operands shared by several families

pathName
    : TOKEN_SOURCE_PATH TOKEN_EQUAL TOKEN_ALPHANUM_CONSTANT { appendOption(TOKEN_SOURCE_PATH, $3); }
    ;

localeoption
    : TOKEN_DUAL { appendOption(TOKEN_DUAL, $1); }
    | TOKEN_ACTIVE { appendOption(TOKEN_ACTIVE, $1); }
    | TOKEN_BACKUP { appendOption(TOKEN_BACKUP, $1); }
    ;

locale
    : TOKEN_LOCALE TOKEN_EQUAL localeoption { appendOption(TOKEN_LOCALE, $3); }
    ;

// Type 2 is the backup module's gas-gauge image. The id change lasts only where no later
// action sets the id again, which is the download command alone.
fwtype
    : %empty { appendOption(TOKEN_FWTYPE, "0"); }
    | TOKEN_FWTYPE TOKEN_EQUAL TOKEN_NUMBER
      {
          if (leadingNumber($3) == 2) setProcessorId(TOKEN_CPID_GG_FLASH);
          appendOption(TOKEN_FWTYPE, $3);
      }
    ;

pathNameFwType
    : fileName locale fwtype
    | fileName fwtype
    ;

pathNameOneFwType
    : fileNameOne fwtype
    ;

pathNameTwoFwType
    : fileNameTwo fwtype
    ;

OptionForceTmp
    : %empty
    | TOKEN_FORCE { appendOption(TOKEN_FORCE, $1); }
    ;

// ---- Download

FlashCtrlFw
    : CtrlNum ctrlFwFlashOpt
    ;

ctrlFwFlashOpt
    : TOKEN_DOWNLOAD { setCommand(TOKEN_DOWNLOAD, TOKEN_CPID_CTRL_FWFLASH); } ctrlFwFlashOption optionDownloadForce
    ;

// Only these flag combinations exist; some store their flags in an order other than typed.
ctrlFwFlashOption
    : pathNameFwType
    | TOKEN_BIOS pathNameFwType { appendOption(TOKEN_BIOS, ""); }
    | TOKEN_BIOS pathNameFwType TOKEN_NORESET
      {
          appendOption(TOKEN_BIOS, "");
          appendOption(TOKEN_NORESET, $3);
      }
    | TOKEN_EFIBIOS pathNameFwType { appendOption(TOKEN_EFIBIOS, ""); }
    | TOKEN_EFIBIOS pathNameFwType TOKEN_NORESET
      {
          appendOption(TOKEN_EFIBIOS, "");
          appendOption(TOKEN_NORESET, $3);
      }
    | TOKEN_CPLD pathNameFwType { appendOption(TOKEN_CPLD, ""); }
    | TOKEN_CPLD pathNameFwType TOKEN_NORESET
      {
          appendOption(TOKEN_CPLD, "");
          appendOption(TOKEN_NORESET, $3);
      }
    | TOKEN_PSOC pathNameFwType { appendOption(TOKEN_PSOC, ""); }
    | TOKEN_FCODE pathNameFwType { appendOption(TOKEN_FCODE, ""); }
    | TOKEN_FCODE pathNameFwType TOKEN_NORESET
      {
          appendOption(TOKEN_FCODE, "");
          appendOption(TOKEN_NORESET, $3);
      }
    | pathNameFwType TOKEN_NORESET { appendOption(TOKEN_NORESET, ""); }
    | pathNameFwType TOKEN_NOSIGCHK { appendOption(TOKEN_NOSIGCHK, $2); }
    | pathNameFwType TOKEN_NOVERCHK { appendOption(TOKEN_NOVERCHK, $2); }
    | pathNameFwType TOKEN_RESETNOW { appendOption(TOKEN_RESETNOW, $2); }
    | pathNameFwType TOKEN_MASTERBB { appendOption(TOKEN_MASTERBB, $2); }
    | pathNameFwType TOKEN_NOSIGCHK TOKEN_NOVERCHK
      {
          appendOption(TOKEN_NOSIGCHK, $2);
          appendOption(TOKEN_NOVERCHK, $3);
      }
    | pathNameFwType TOKEN_NOVERCHK TOKEN_NORESET
      {
          appendOption(TOKEN_NOVERCHK, $2);
          appendOption(TOKEN_NORESET, $3);
      }
    | pathNameFwType TOKEN_NORESET TOKEN_NOVERCHK
      {
          appendOption(TOKEN_NORESET, $2);
          appendOption(TOKEN_NOVERCHK, $3);
      }
    | pathNameFwType TOKEN_NOVERCHK TOKEN_NOSIGCHK
      {
          appendOption(TOKEN_NOSIGCHK, $3);
          appendOption(TOKEN_NOVERCHK, $2);
      }
    | pathNameFwType TOKEN_RESETNOW TOKEN_NOVERCHK
      {
          appendOption(TOKEN_RESETNOW, $2);
          appendOption(TOKEN_NOVERCHK, $3);
      }
    | pathNameFwType TOKEN_RESETNOW TOKEN_NOSIGCHK
      {
          appendOption(TOKEN_NOSIGCHK, $3);
          appendOption(TOKEN_RESETNOW, $2);
      }
    | pathNameFwType TOKEN_RESETNOW TOKEN_NOVERCHK TOKEN_NOSIGCHK
      {
          appendOption(TOKEN_RESETNOW, $2);
          appendOption(TOKEN_NOVERCHK, $3);
          appendOption(TOKEN_NOSIGCHK, $4);
      }
    | pathNameFwType TOKEN_RESETNOW TOKEN_NOSIGCHK TOKEN_NOVERCHK
      {
          appendOption(TOKEN_NOSIGCHK, $3);
          appendOption(TOKEN_RESETNOW, $2);
          appendOption(TOKEN_NOVERCHK, $4);
      }
    | fileName TOKEN_PACKAGE
      {
          setProcessorId(TOKEN_CPID_CTRL_FWPAKFLASH);
          appendOption(TOKEN_PACKAGE, $2);
      }
    ;

optionDownloadForce
    : %empty
    | TOKEN_FORCE { appendOption(TOKEN_FORCE, $1); }
    | TOKEN_FORCE_HCB { appendOption(TOKEN_FORCE_HCB, $1); }
    | TOKEN_FORCECLOSE { appendOption(TOKEN_FORCECLOSE, $1); }
    ;

// ---- Complete and component flash

FlashCompleteCtrlFw
    : CtrlNum TOKEN_DOWNLOAD TOKEN_COMPLETEFLASH pathNameOneFwType pathNameTwoFwType
      {
          setCommand(TOKEN_DOWNLOAD, TOKEN_CPID_COMPLETE_CTRL_FWFLASH);
          appendOption(TOKEN_COMPLETEFLASH, "");
      }
    | CtrlNum TOKEN_DOWNLOAD TOKEN_COMPLETEFLASH pathNameOneFwType pathNameTwoFwType TOKEN_FORCE_HCB
      {
          setCommand(TOKEN_DOWNLOAD, TOKEN_CPID_COMPLETE_CTRL_FWFLASH);
          appendOption(TOKEN_COMPLETEFLASH, "");
          appendOption(TOKEN_FORCE_HCB, "");
      }
    | CtrlNum TOKEN_DOWNLOAD TOKEN_COMPLETEFLASH pathNameFwType
      {
          setCommand(TOKEN_DOWNLOAD, TOKEN_CPID_COMPLETE_CTRL_FWFLASH);
          appendOption(TOKEN_COMPLETEFLASH, "");
      }
    | CtrlNum TOKEN_DOWNLOAD TOKEN_COMPLETEFLASH pathNameFwType TOKEN_FORCE_HCB
      {
          setCommand(TOKEN_DOWNLOAD, TOKEN_CPID_COMPLETE_CTRL_FWFLASH);
          appendOption(TOKEN_COMPLETEFLASH, "");
          appendOption(TOKEN_FORCE_HCB, "");
      }
    | CtrlNum TOKEN_DOWNLOAD TOKEN_COMPONENT pathNameOneFwType pathNameTwoFwType
      {
          setCommand(TOKEN_DOWNLOAD, TOKEN_CPID_COMPONENT_CTRL_FWFLASH);
          appendOption(TOKEN_COMPONENT, "");
      }
    ;

// ---- Erase: the erase processor takes the first region option present, so "all excludemfg"
// carries the exclusion alone.

CtrlErase
    : CtrlNum CtrlEraseOpt
    ;

CtrlEraseOpt
    : TOKEN_ERASE eraseRegion { setCommand(TOKEN_ERASE, TOKEN_CPID_CTRL_ERASE); }
    | TOKEN_ERASE TOKEN_ALL fileName
      { setCommand(TOKEN_ERASE, TOKEN_CPID_VX_CTRL_ERASE); appendOption(TOKEN_ALL, ""); }
    | TOKEN_ERASE TOKEN_ALL TOKEN_EXCLUDEMFG fileName
      { setCommand(TOKEN_ERASE, TOKEN_CPID_VX_CTRL_ERASE); appendOption(TOKEN_EXCLUDEMFG, ""); }
    ;

eraseRegion
    : TOKEN_NVSRAM { appendOption(TOKEN_NVSRAM, ""); }
    | TOKEN_FWBACKUP { appendOption(TOKEN_FWBACKUP, ""); }
    | TOKEN_PERCONFPAGE { appendOption(TOKEN_PERCONFPAGE, ""); }
    | TOKEN_MPB { appendOption(TOKEN_MPB, ""); }
    | TOKEN_BOOTSERVICES { appendOption(TOKEN_BOOTSERVICES, ""); }
    | TOKEN_VXFW { appendOption(TOKEN_VXFW, ""); }
    | TOKEN_ALL { appendOption(TOKEN_ALL, ""); }
    | TOKEN_ALL TOKEN_EXCLUDEMFG { appendOption(TOKEN_EXCLUDEMFG, ""); }
    ;

FlashErase
    : CtrlNum ctrlFlashEraseOpt
    ;

ctrlFlashEraseOpt
    : TOKEN_FLASHERASE { setCommand(TOKEN_FLASHERASE, TOKEN_CPID_CTRL_FLASHERASE); }
    ;

// ---- Image upload

GetImage
    : CtrlNum TOKEN_GET TOKEN_BIOS fileName { setCommand(TOKEN_GET, TOKEN_CPID_GET_IMAGE); appendOption(TOKEN_BIOS, ""); }
    | CtrlNum TOKEN_GET TOKEN_FIRMWARE fileName
      { setCommand(TOKEN_GET, TOKEN_CPID_GET_IMAGE); appendOption(TOKEN_FIRMWARE, ""); }
    | CtrlNum TOKEN_GET TOKEN_FWBACKUP fileName
      { setCommand(TOKEN_GET, TOKEN_CPID_GET_IMAGE); appendOption(TOKEN_FWBACKUP, ""); }
    | CtrlNum TOKEN_GET TOKEN_NVDATA fileName
      { setCommand(TOKEN_GET, TOKEN_CPID_GET_IMAGE); appendOption(TOKEN_NVDATA, ""); }
    | CtrlNum TOKEN_GET TOKEN_FLASH fileName { setCommand(TOKEN_GET, TOKEN_CPID_GET_IMAGE); appendOption(TOKEN_FLASH, ""); }
    | CtrlNum TOKEN_GET TOKEN_MPB fileName { setCommand(TOKEN_GET, TOKEN_CPID_GET_IMAGE); appendOption(TOKEN_MPB, ""); }
    | CtrlNum TOKEN_GET TOKEN_FLASH pathNameOneFwType pathNameTwoFwType
      {
          setCommand(TOKEN_GET, TOKEN_CPID_GET_NON_OP_IMAGE);
          appendOption(TOKEN_FLASH, "");
      }
    ;
