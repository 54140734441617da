// Controller show commands: "/cx show", "/cx show <property> ...", "/cx show all".
//! commands: CtrlShow CtrlShowAll

CtrlShow
    : CtrlNum TOKEN_SHOW { setCommand(TOKEN_SHOW, TOKEN_CPID_CTRL_INFO); } ShowCtrlOptionWithOring
    ;

CtrlShowAll
    : CtrlNum TOKEN_SHOW TOKEN_ALL { setCommand(TOKEN_SHOW, TOKEN_CPID_CTRL_SWALL); }
    ;

// Zero or more property words, in any order, repeats allowed.
ShowCtrlOptionWithOring
    : %empty
    | ShowCtrlOptionWithOring showCtrlOptions
    ;

showCtrlOptions
    : TOKEN_DS { appendOption(TOKEN_DS, $1); }
    | TOKEN_SECURITYKEY TOKEN_KEYID { appendOption(TOKEN_KEYID, ""); }
    | TOKEN_ABORTCCONERROR { appendOption(TOKEN_ABORTCCONERROR, ""); }
    | TOKEN_ACTIVITYFORLOCATE { appendOption(TOKEN_ACTIVITYFORLOCATE, ""); }
    | TOKEN_CTRL_ALARM { appendOption(TOKEN_CTRL_ALARM, ""); }
    | TOKEN_ASSEMBLYNUMBER { appendOption(TOKEN_ASSEMBLYNUMBER, ""); }
    | TOKEN_AUTOCONFIG { appendOption(TOKEN_AUTOCONFIG, ""); }
    | TOKEN_AUTOPDCACHE { appendOption(TOKEN_AUTOPDCACHE, ""); }
    | TOKEN_AUTOREBUILD { appendOption(TOKEN_AUTOREBUILD, ""); }
    | TOKEN_AUTOBACKPLANE { appendOption(TOKEN_AUTOBACKPLANE, ""); }
    | TOKEN_BADBLOCKS { appendOption(TOKEN_BADBLOCKS, ""); }
    | TOKEN_BATTERYWARNING { appendOption(TOKEN_BATTERYWARNING, ""); }
    | TOKEN_BGIRATE { appendOption(TOKEN_BGIRATE, ""); }
    | TOKEN_BIOS { appendOption(TOKEN_BIOS, ""); }
    | TOKEN_BOARDNAME { appendOption(TOKEN_BOARDNAME, ""); }
    | TOKEN_BOOTDRIVE { appendOption(TOKEN_BOOTDRIVE, ""); }
    | TOKEN_ALLOWBOOTWITHPINNEDCACHE { appendOption(TOKEN_ALLOWBOOTWITHPINNEDCACHE, ""); }
    | TOKEN_CACHEBYPASS { appendOption(TOKEN_CACHEBYPASS, ""); }
    | TOKEN_CACHEFLUSH_INTERVAL { appendOption(TOKEN_CACHEFLUSH_INTERVAL, ""); }
    | TOKEN_CC { appendOption(TOKEN_CC, ""); }
    | TOKEN_CCRATE { appendOption(TOKEN_CCRATE, ""); }
    | TOKEN_MCOERCIONMODE { appendOption(TOKEN_MCOERCIONMODE, ""); }
    | TOKEN_CONFIGAUTOBALANCE { appendOption(TOKEN_CONFIGAUTOBALANCE, ""); }
    | TOKEN_COPYBACK { appendOption(TOKEN_COPYBACK, ""); }
    | TOKEN_FIRMWAREDEVICEORDER { appendOption(TOKEN_FIRMWAREDEVICEORDER, ""); }
    | TOKEN_DIRECTPDMAPPING { appendOption(TOKEN_DIRECTPDMAPPING, ""); }
    | TOKEN_DPM { appendOption(TOKEN_DPM, ""); }
    | TOKEN_DRIVEACTIVITY_LED { appendOption(TOKEN_DRIVEACTIVITY_LED, ""); }
    | TOKEN_ECCBUCKETLEAKRATE { appendOption(TOKEN_ECCBUCKETLEAKRATE, ""); }
    | TOKEN_ECCBUCKETSIZE { appendOption(TOKEN_ECCBUCKETSIZE, ""); }
    | TOKEN_ENBL_GHSP { appendOption(TOKEN_ENBL_GHSP, ""); }
    | TOKEN_SMARTERROR { appendOption(TOKEN_SMARTERROR, ""); }
    | TOKEN_ENABLEFLUSHWRITEVERIFY { appendOption(TOKEN_ENABLEFLUSHWRITEVERIFY, ""); }
    | TOKEN_FOREIGNAUTOIMPORT { appendOption(TOKEN_FOREIGNAUTOIMPORT, ""); }
    | TOKEN_HDDTHERMALPOLLINT { appendOption(TOKEN_HDDTHERMALPOLLINT, ""); }
    | TOKEN_HTB { appendOption(TOKEN_HTB, ""); }
    | TOKEN_IMMEDIATE_IO { appendOption(TOKEN_IMMEDIATE_IO, ""); }
    | TOKEN_CTRL_IOV { appendOption(TOKEN_CTRL_IOV, ""); }
    | TOKEN_JBOD { appendOption(TOKEN_JBOD, ""); }
    | TOKEN_JBODHOSTLEDMGMT { appendOption(TOKEN_JBODHOSTLEDMGMT, ""); }
    | TOKEN_JBODWRITECACHE { appendOption(TOKEN_JBODWRITECACHE, ""); }
    | TOKEN_LARGEIOSUPPORT { appendOption(TOKEN_LARGEIOSUPPORT, ""); }
    | TOKEN_LARGEQDEPTH { appendOption(TOKEN_LARGEQDEPTH, ""); }
    | TOKEN_LDRESTRICT { appendOption(TOKEN_LDRESTRICT, ""); }
    | TOKEN_LIMIT_SATA_3G { appendOption(TOKEN_LIMIT_SATA_3G, ""); }
    | TOKEN_LINK_INFO { appendOption(TOKEN_LINK_INFO, ""); }
    | TOKEN_LOADBALANCE { appendOption(TOKEN_LOADBALANCE, ""); }
    | TOKEN_MAINTAINPDFAILHISTORY { appendOption(TOKEN_MAINTAINPDFAILHISTORY, ""); }
    | TOKEN_MAINTENANCE { appendOption(TOKEN_MAINTENANCE, ""); }
    | TOKEN_MNCQ { appendOption(TOKEN_MNCQ, ""); }
    | TOKEN_OCR { appendOption(TOKEN_OCR, ""); }
    | TOKEN_PARITYREAD_CACHEBYPASS { appendOption(TOKEN_PARITYREAD_CACHEBYPASS, ""); }
    | TOKEN_PATROLREAD { appendOption(TOKEN_PATROLREAD, ""); }
    | TOKEN_PCI { appendOption(TOKEN_PCI, ""); }
    | TOKEN_PDFAILEVENT_OPT { appendOption(TOKEN_PDFAILEVENT_OPT, ""); }
    | TOKEN_PERFMODE { appendOption(TOKEN_PERFMODE, ""); }
    | TOKEN_PERFMODEVALUES { appendOption(TOKEN_PERFMODEVALUES, ""); }
    | TOKEN_PERSONALITY { appendOption(TOKEN_PERSONALITY, ""); }
    | TOKEN_PI { appendOption(TOKEN_PI, ""); }
    | TOKEN_POWER_MONITORING { appendOption(TOKEN_POWER_MONITORING, ""); }
    | TOKEN_PRCORRECTCONFGUREDAREAS { appendOption(TOKEN_PRCORRECTCONFGUREDAREAS, ""); }
    | TOKEN_PATROLREADRATE { appendOption(TOKEN_PATROLREADRATE, ""); }
    | TOKEN_REBUILDRATE { appendOption(TOKEN_REBUILDRATE, ""); }
    | TOKEN_RECONRATE { appendOption(TOKEN_RECONRATE, ""); }
    | TOKEN_RESTOREHOTSPAREONINSERTION { appendOption(TOKEN_RESTOREHOTSPAREONINSERTION, ""); }
    | TOKEN_SASADD { appendOption(TOKEN_SASADD, ""); }
    | TOKEN_SASADDHI { appendOption(TOKEN_SASADDHI, ""); }
    | TOKEN_SBR { appendOption(TOKEN_SBR, ""); }
    | TOKEN_SESMONITORING { appendOption(TOKEN_SESMONITORING, ""); }
    | TOKEN_SESMULTIPATHCFG { appendOption(TOKEN_SESMULTIPATHCFG, ""); }
    | TOKEN_SGPIOFORCE { appendOption(TOKEN_SGPIOFORCE, ""); }
    | TOKEN_SMARTPOLLINTERVAL { appendOption(TOKEN_SMARTPOLLINTERVAL, ""); }
    | TOKEN_SPINDOWNHSP { appendOption(TOKEN_SPINDOWNHSP, ""); }
    | TOKEN_SPINUPDELAY { appendOption(TOKEN_SPINUPDELAY, ""); }
    | TOKEN_SPINUPDRVCNT { appendOption(TOKEN_SPINUPDRVCNT, ""); }
    | TOKEN_SSDTHERMALPOLLINT { appendOption(TOKEN_SSDTHERMALPOLLINT, ""); }
    | TOKEN_TIME { appendOption(TOKEN_TIME, ""); }
    | TOKEN_TRACERNUMBER { appendOption(TOKEN_TRACERNUMBER, ""); }
    | TOKEN_UNMAP { appendOption(TOKEN_UNMAP, ""); }
    | TOKEN_USEFDEONLYENCRYPT { appendOption(TOKEN_USEFDEONLYENCRYPT, ""); }
    | TOKEN_WBSUPPORT { appendOption(TOKEN_WBSUPPORT, ""); }
    ;
