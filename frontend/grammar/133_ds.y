// Power-saving settings of the controller set command; the on/off option is appended first.

SetCtrlOption
    : SetCtrlDS
    ;

SetCtrlDS
    : TOKEN_DS TOKEN_EQUAL TOKEN_ON { appendOption(TOKEN_DS, $3); } SetDSOnParm
    | TOKEN_DS TOKEN_EQUAL TOKEN_OFF { appendOption(TOKEN_DS, $3); } SetDSOffParm
    | TOKEN_DS { appendOption(TOKEN_DS, $1); } DSpropertiesNoEmptyOrng
    ;

SetDSOnParm
    : dsTypeOptions DSpropertiesOrng
    | dsTypeOptions dsDefaultLdpolicy DSpropertiesOrng
    ;

SetDSOffParm
    : dsTypeOptions
    ;

dsTypeOptions
    : TOKEN_RAID_TYPE TOKEN_EQUAL TOKEN_NUMBER { appendOption(TOKEN_RAID_TYPE, $3); }
    ;

dsDefaultLdpolicy
    : TOKEN_DEFAULTLDPSPOLICY TOKEN_EQUAL dsLdTypes { appendOption(TOKEN_DEFAULTLDPSPOLICY, $3); }
    ;

dsLdTypes
    : TOKEN_MUXAUTO
    | TOKEN_MAX
    | TOKEN_NONE
    | TOKEN_MAX_NOCACH
    ;

DSpropertiesOrng
    : %empty
    | DSpropertiesOrng DSproperties
    ;

DSpropertiesNoEmptyOrng
    : DSproperties
    | DSpropertiesNoEmptyOrng DSproperties
    ;

DSproperties
    : dsDisableLdps
    | dsSpinDown
    | dsSpinUpEncDrvCnt
    | dsSpinUpEncDelay
    ;

// Hour and minute at which virtual-drive power saving is suspended, then its length.
dsDisableLdps
    : TOKEN_DISABLELDPS TOKEN_EQUAL TOKEN_NUMBER TOKEN_COLON TOKEN_NUMBER TOKEN_INTERVAL TOKEN_EQUAL TOKEN_NUMBER
      {
          appendOption(TOKEN_DISABLELDPS, $3);
          appendOption(TOKEN_DISABLELDPS, $5);
          appendOption(TOKEN_INTERVAL, $8);
      }
    ;

dsSpinDown
    : TOKEN_SPINDOWNTIME TOKEN_EQUAL TOKEN_NUMBER { appendOption(TOKEN_SPINDOWNTIME, $3); }
    ;

dsSpinUpEncDrvCnt
    : TOKEN_SPINUPENCDRVCNT TOKEN_EQUAL TOKEN_NUMBER { appendOption(TOKEN_SPINUPENCDRVCNT, $3); }
    ;

dsSpinUpEncDelay
    : TOKEN_SPINUPENCDELAY TOKEN_EQUAL TOKEN_NUMBER { appendOption(TOKEN_SPINUPENCDELAY, $3); }
    ;
