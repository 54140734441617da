// Snapdumps, drive performance monitor, failed NVMe devices and their repair, SPDM certificate slots.
//! commands: CtrlDump DpmStartStop DpmShowDelete NVMeErrorReporting spdmSecurityCmd

// ---- Snapdumps

CtrlDump
    : CtrlNum TOKEN_SHOW TOKEN_SNAPDUMP { setCommand(TOKEN_SHOW, TOKEN_CPID_SNAPDUMP); }
    | CtrlNum TOKEN_SET TOKEN_SNAPDUMP TOKEN_STATE TOKEN_EQUAL vwOnOffOptions
      {
          setCommand(TOKEN_SET, TOKEN_CPID_SNAPDUMP);
          appendOption(TOKEN_STATE, $6);
      }
    | CtrlNum TOKEN_SET TOKEN_SNAPDUMP snapDumpOptionsWithOring { setCommand(TOKEN_SET, TOKEN_CPID_SNAPDUMP); }
    | CtrlNum TOKEN_GET TOKEN_SNAPDUMP TOKEN_ID TOKEN_EQUAL TOKEN_NUMBER fileName norttdumpOption
      {
          setCommand(TOKEN_GET, TOKEN_CPID_SNAPDUMP);
          appendOption(TOKEN_ID, $6);
      }
    | CtrlNum TOKEN_GET TOKEN_SNAPDUMP TOKEN_ID TOKEN_EQUAL TOKEN_ALL norttdumpOption
      {
          setCommand(TOKEN_GET, TOKEN_CPID_SNAPDUMP);
          appendOption(TOKEN_ALL, "");
      }
    | CtrlNum TOKEN_GET TOKEN_SNAPDUMP norttdumpOption { setCommand(TOKEN_GET, TOKEN_CPID_SNAPDUMP); }
    | CtrlNum TOKEN_DELETE TOKEN_SNAPDUMP forceOption { setCommand(TOKEN_DELETE, TOKEN_CPID_SNAPDUMP); }
    ;

snapDumpOptionsWithOring
    : snapDumpOptions
    | snapDumpOptionsWithOring snapDumpOptions
    ;

snapDumpOptions
    : TOKEN_SAVECOUNT TOKEN_EQUAL TOKEN_NUMBER { appendOption(TOKEN_SAVECOUNT, $3); }
    | TOKEN_DELAYOCR TOKEN_EQUAL TOKEN_NUMBER { appendOption(TOKEN_DELAYOCR, $3); }
    | TOKEN_PREBOOTTRACE TOKEN_EQUAL vwOnOffOptions { appendOption(TOKEN_PREBOOTTRACE, $3); }
    ;

norttdumpOption
    : %empty
    | TOKEN_NORTTDUMP { appendOption(TOKEN_NORTTDUMP, $1); }
    ;

// ---- Drive performance monitor

DpmStartStop
    : CtrlNum TOKEN_START TOKEN_DPM { setCommand(TOKEN_START, TOKEN_CPID_DPM); }
    | CtrlNum TOKEN_STOP TOKEN_DPM { setCommand(TOKEN_STOP, TOKEN_CPID_DPM); }
    ;

DpmShowDelete
    : PdNum TOKEN_SHOW TOKEN_DPMSTAT DpmType { setCommand(TOKEN_SHOW, TOKEN_CPID_DPM); }
    | CtrlNum TOKEN_DELETE TOKEN_DPMSTAT DpmType { setCommand(TOKEN_DELETE, TOKEN_CPID_DPM); }
    | CtrlNum TOKEN_DELETE TOKEN_DPMSTAT TOKEN_RAID_TYPE TOKEN_EQUAL TOKEN_ALL
      {
          setCommand(TOKEN_DELETE, TOKEN_CPID_DPM);
          appendTokenIdOption(TOKEN_RAID_TYPE, TOKEN_ALL);
      }
    ;

// The statistics kind travels as the id of its word.
DpmType
    : TOKEN_RAID_TYPE TOKEN_EQUAL TOKEN_DPM_HIST { appendTokenIdOption(TOKEN_RAID_TYPE, TOKEN_DPM_HIST); }
    | TOKEN_RAID_TYPE TOKEN_EQUAL TOKEN_DPM_LCT { appendTokenIdOption(TOKEN_RAID_TYPE, TOKEN_DPM_LCT); }
    | TOKEN_RAID_TYPE TOKEN_EQUAL TOKEN_DPM_EXT { appendTokenIdOption(TOKEN_RAID_TYPE, TOKEN_DPM_EXT); }
    | TOKEN_RAID_TYPE TOKEN_EQUAL TOKEN_RA { appendTokenIdOption(TOKEN_RAID_TYPE, TOKEN_RA); }
    ;

// ---- Failed NVMe devices; the drive forms repeat their verb as an option.

NVMeErrorReporting
    : CtrlNum TOKEN_SHOW TOKEN_FAILEDNVMEDEVICES
      {
          setCommand(TOKEN_SHOW, TOKEN_CPID_NVME_ERROR_HANDLER);
          appendOption(TOKEN_FAILEDNVMEDEVICES, "");
      }
    | PdNum TOKEN_SHOW TOKEN_REPAIR
      {
          setCommand(TOKEN_SHOW, TOKEN_CPID_NVME_ERROR_HANDLER);
          appendOption(TOKEN_SHOW, "");
          appendOption(TOKEN_REPAIR, "");
      }
    | PdNum TOKEN_START TOKEN_REPAIR
      {
          setCommand(TOKEN_START, TOKEN_CPID_NVME_ERROR_HANDLER);
          appendOption(TOKEN_START, "");
          appendOption(TOKEN_REPAIR, "");
      }
    | PdNum TOKEN_START TOKEN_REPAIR TOKEN_FORCE
      {
          setCommand(TOKEN_START, TOKEN_CPID_NVME_ERROR_HANDLER);
          appendOption(TOKEN_START, "");
          appendOption(TOKEN_REPAIR, "");
          appendOption(TOKEN_FORCE, "");
      }
    | PdNum TOKEN_STOP TOKEN_REPAIR
      {
          setCommand(TOKEN_STOP, TOKEN_CPID_NVME_ERROR_HANDLER);
          appendOption(TOKEN_STOP, "");
          appendOption(TOKEN_REPAIR, "");
      }
    ;

// ---- SPDM certificate slots: the slot address comes after the file and force options.

spdmSecurityCmd
    : CtrlNum TOKEN_SHOW TOKEN_SECURITY TOKEN_SPDM TOKEN_SLOTGROUP TOKEN_EQUAL TOKEN_NUMBER
          TOKEN_SLOT TOKEN_EQUAL TOKEN_NUMBER
      {
          setCommand(TOKEN_SHOW, TOKEN_CPID_SPDM_SECURITY);
          appendOption(TOKEN_SLOTGROUP, $7);
          appendOption(TOKEN_SLOT, $10);
      }
    | CtrlNum TOKEN_EXPORT TOKEN_SECURITY TOKEN_SPDM TOKEN_SLOTGROUP TOKEN_EQUAL TOKEN_NUMBER
          TOKEN_SLOT TOKEN_EQUAL TOKEN_NUMBER TOKEN_SUBJECT TOKEN_EQUAL TOKEN_ALPHANUM_CONSTANT fileName
      {
          setCommand(TOKEN_EXPORT, TOKEN_CPID_SPDM_SECURITY);
          appendOption(TOKEN_SLOTGROUP, $7);
          appendOption(TOKEN_SLOT, $10);
          appendOption(TOKEN_SUBJECT, $13);
      }
    | CtrlNum TOKEN_IMPORT TOKEN_SECURITY TOKEN_SPDM TOKEN_SLOTGROUP TOKEN_EQUAL TOKEN_NUMBER
          TOKEN_SLOT TOKEN_EQUAL TOKEN_NUMBER fileName sealOption
      {
          setCommand(TOKEN_IMPORT, TOKEN_CPID_SPDM_SECURITY);
          appendOption(TOKEN_SLOTGROUP, $7);
          appendOption(TOKEN_SLOT, $10);
      }
    | CtrlNum TOKEN_SET TOKEN_SECURITY TOKEN_SPDM TOKEN_SLOTGROUP TOKEN_EQUAL TOKEN_NUMBER
          TOKEN_SLOT TOKEN_EQUAL TOKEN_NUMBER TOKEN_INVALIDATE forceOption
      {
          setCommand(TOKEN_SET, TOKEN_CPID_SPDM_SECURITY);
          appendOption(TOKEN_SLOTGROUP, $7);
          appendOption(TOKEN_SLOT, $10);
          appendOption(TOKEN_INVALIDATE, "");
      }
    | CtrlNum TOKEN_GET TOKEN_SECURITY TOKEN_SPDM TOKEN_SLOTGROUP TOKEN_EQUAL TOKEN_NUMBER
          TOKEN_SLOT TOKEN_EQUAL TOKEN_NUMBER fileName
      {
          setCommand(TOKEN_GET, TOKEN_CPID_SPDM_SECURITY);
          appendOption(TOKEN_SLOTGROUP, $7);
          appendOption(TOKEN_SLOT, $10);
      }
    ;

sealOption
    : %empty
    | TOKEN_SEAL { appendOption(TOKEN_SEAL, $1); }
    ;
