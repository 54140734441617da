// Virtual-drive and drive-group property set commands.
//! commands: VdSet DgSet

// The set processor reads properties from the position after the object options, so every
// object option (the all marker included) is appended before the first property.
VdSet
    : CtrlNum TOKEN_SLASH TOKEN_OBJ_VD VDNumberList TOKEN_SET { setCommand(TOKEN_SET, TOKEN_CPID_SET_VD_PROPERTY); }
          SetVdOptionWithOring
    | CtrlNum TOKEN_SLASH TOKEN_OBJ_VD_ALL TOKEN_SET
      {
          setCommand(TOKEN_SET, TOKEN_CPID_SET_VD_PROPERTY);
          appendTokenIdOption(TOKEN_OBJ_VD, TOKEN_OBJ_ALL);
      }
          SetVdOptionWithOring
    ;

SetVdOptionWithOring
    : VdSetOptions
    | SetVdOptionWithOring VdSetOptions
    ;

// A fixed-word setting travels as the id of the chosen word.
VdSetOptions
    : WcOption
    | RcOption
    | IoOption
    | AccOption
    | DcOption
    | NameOption
    | Ds3Option
    | autoBgiOption
    | SSCEnblOption
    | SecurityEnblOption
    | HideOption
    | UNmapVdOptions
    | BootDrvOption
    | EmulationTypeOption
    | HostAccessOption
    | piDsblOption
    | cboption
    | vfMapOption
    | Consistent
    ;

WcOption
    : TOKEN_WRITE_CACHE TOKEN_EQUAL TOKEN_WT { appendTokenIdOption(TOKEN_WRITE_CACHE, TOKEN_WT); }
    | TOKEN_WRITE_CACHE TOKEN_EQUAL TOKEN_WB { appendTokenIdOption(TOKEN_WRITE_CACHE, TOKEN_WB); }
    | TOKEN_WRITE_CACHE TOKEN_EQUAL TOKEN_FWB { appendTokenIdOption(TOKEN_WRITE_CACHE, TOKEN_FWB); }
    | TOKEN_WRITE_CACHE TOKEN_EQUAL TOKEN_AWB { appendTokenIdOption(TOKEN_WRITE_CACHE, TOKEN_AWB); }
    ;

RcOption
    : TOKEN_RC TOKEN_EQUAL TOKEN_RA { appendTokenIdOption(TOKEN_RC, TOKEN_RA); }
    | TOKEN_RC TOKEN_EQUAL TOKEN_RAN { appendTokenIdOption(TOKEN_RC, TOKEN_RAN); }
    ;

IoOption
    : TOKEN_IOPOLICY TOKEN_EQUAL TOKEN_CIO { appendTokenIdOption(TOKEN_IOPOLICY, TOKEN_CIO); }
    | TOKEN_IOPOLICY TOKEN_EQUAL TOKEN_DIO { appendTokenIdOption(TOKEN_IOPOLICY, TOKEN_DIO); }
    ;

AccOption
    : TOKEN_ACCPOLICY TOKEN_EQUAL TOKEN_ACCESS_RW { appendTokenIdOption(TOKEN_ACCPOLICY, TOKEN_ACCESS_RW); }
    | TOKEN_ACCPOLICY TOKEN_EQUAL TOKEN_ACCESS_RO { appendTokenIdOption(TOKEN_ACCPOLICY, TOKEN_ACCESS_RO); }
    | TOKEN_ACCPOLICY TOKEN_EQUAL TOKEN_ACCESS_BLK { appendTokenIdOption(TOKEN_ACCPOLICY, TOKEN_ACCESS_BLK); }
    | TOKEN_ACCPOLICY TOKEN_EQUAL TOKEN_RMV_BLKD { appendTokenIdOption(TOKEN_ACCPOLICY, TOKEN_RMV_BLKD); }
    ;

DcOption
    : TOKEN_PDCACHE TOKEN_EQUAL onoffs { appendOption(TOKEN_PDCACHE, $3); }
    ;

NameOption
    : TOKEN_NAME TOKEN_EQUAL CSAlphaNum
    ;

Ds3Option
    : TOKEN_DS TOKEN_EQUAL TOKEN_DEFAULT { appendTokenIdOption(TOKEN_DS, TOKEN_DEFAULT); }
    | TOKEN_DS TOKEN_EQUAL TOKEN_MUXAUTO { appendTokenIdOption(TOKEN_DS, TOKEN_MUXAUTO); }
    | TOKEN_DS TOKEN_EQUAL TOKEN_NONE { appendTokenIdOption(TOKEN_DS, TOKEN_NONE); }
    | TOKEN_DS TOKEN_EQUAL TOKEN_MAX { appendTokenIdOption(TOKEN_DS, TOKEN_MAX); }
    | TOKEN_DS TOKEN_EQUAL TOKEN_MAX_NOCACH { appendTokenIdOption(TOKEN_DS, TOKEN_MAX_NOCACH); }
    ;

autoBgiOption
    : TOKEN_AUTOBGI TOKEN_EQUAL TOKEN_ON { appendTokenIdOption(TOKEN_AUTOBGI, TOKEN_ON); }
    | TOKEN_AUTOBGI TOKEN_EQUAL TOKEN_OFF { appendTokenIdOption(TOKEN_AUTOBGI, TOKEN_OFF); }
    ;

SSCEnblOption
    : TOKEN_SSDCACHING TOKEN_EQUAL TOKEN_ON { appendTokenIdOption(TOKEN_SSDCACHING, TOKEN_ON); }
    | TOKEN_SSDCACHING TOKEN_EQUAL TOKEN_OFF { appendTokenIdOption(TOKEN_SSDCACHING, TOKEN_OFF); }
    ;

SecurityEnblOption
    : TOKEN_SECURITY TOKEN_EQUAL TOKEN_ON { appendTokenIdOption(TOKEN_SECURITY, TOKEN_ON); }
    | TOKEN_SECURITY TOKEN_EQUAL TOKEN_OFF { appendTokenIdOption(TOKEN_SECURITY, TOKEN_OFF); }
    ;

HideOption
    : TOKEN_HIDE TOKEN_EQUAL TOKEN_ON { appendTokenIdOption(TOKEN_HIDE, TOKEN_ON); }
    | TOKEN_HIDE TOKEN_EQUAL TOKEN_OFF { appendTokenIdOption(TOKEN_HIDE, TOKEN_OFF); }
    ;

UNmapVdOptions
    : TOKEN_UNMAP TOKEN_EQUAL TOKEN_ON { appendTokenIdOption(TOKEN_UNMAP, TOKEN_ON); }
    | TOKEN_UNMAP TOKEN_EQUAL TOKEN_OFF { appendTokenIdOption(TOKEN_UNMAP, TOKEN_OFF); }
    ;

BootDrvOption
    : TOKEN_BOOTDRIVE TOKEN_EQUAL TOKEN_ON { appendTokenIdOption(TOKEN_BOOTDRIVE, TOKEN_ON); }
    | TOKEN_BOOTDRIVE TOKEN_EQUAL TOKEN_OFF { appendTokenIdOption(TOKEN_BOOTDRIVE, TOKEN_OFF); }
    ;

EmulationTypeOption
    : TOKEN_EMULATION_TYPE TOKEN_EQUAL TOKEN_NUMBER { appendOption(TOKEN_EMULATION_TYPE, $3); }
    ;

HostAccessOption
    : TOKEN_HOSTACCESS TOKEN_EQUAL TOKEN_SHARED { appendTokenIdOption(TOKEN_HOSTACCESS, TOKEN_SHARED); }
    | TOKEN_HOSTACCESS TOKEN_EQUAL TOKEN_NONSHARED { appendTokenIdOption(TOKEN_HOSTACCESS, TOKEN_NONSHARED); }
    ;

piDsblOption
    : TOKEN_PI TOKEN_EQUAL TOKEN_OFF { appendTokenIdOption(TOKEN_PI, TOKEN_OFF); }
    ;

cboption
    : cbsize cbmode
    ;

cbsize
    : TOKEN_CACHEBYPASSSIZE TOKEN_EQUAL TOKEN_NUMBER { appendOption(TOKEN_CACHEBYPASSSIZE, $3); }
    ;

cbmode
    : TOKEN_CACHEBYPASSMODE TOKEN_EQUAL TOKEN_NUMBER { appendOption(TOKEN_CACHEBYPASSMODE, $3); }
    ;

// Virtual-function mapping and the consistent flag go to processors of their own.
vfMapOption
    : TOKEN_VFMAP TOKEN_VF TOKEN_EQUAL TOKEN_NUMBER AccessOption
      {
          setProcessorId(TOKEN_CPID_LD_VFMAP);
          appendOption(TOKEN_VF, $4);
      }
    | TOKEN_VFMAP TOKEN_PF AccessOption
      {
          setProcessorId(TOKEN_CPID_LD_VFMAP);
          appendOption(TOKEN_PF, $2);
      }
    ;

AccessOption
    : TOKEN_ACCESS TOKEN_EQUAL TOKEN_ACCESS_RW { appendTokenIdOption(TOKEN_ACCESS, TOKEN_ACCESS_RW); }
    | TOKEN_ACCESS TOKEN_EQUAL TOKEN_ACCESS_RO { appendTokenIdOption(TOKEN_ACCESS, TOKEN_ACCESS_RO); }
    | TOKEN_ACCESS TOKEN_EQUAL TOKEN_ACCESS_BLK { appendTokenIdOption(TOKEN_ACCESS, TOKEN_ACCESS_BLK); }
    | TOKEN_ACCESS TOKEN_EQUAL TOKEN_HIDE { appendTokenIdOption(TOKEN_ACCESS, TOKEN_HIDE); }
    ;

Consistent
    : TOKEN_CONSISTENT TOKEN_EQUAL TOKEN_ON
      {
          setProcessorId(TOKEN_CPID_SET_CONSIST_VD_PROPERTY);
          appendTokenIdOption(TOKEN_CONSISTENT, TOKEN_ON);
      }
    | TOKEN_CONSISTENT TOKEN_EQUAL TOKEN_ON TOKEN_FORCE
      {
          setProcessorId(TOKEN_CPID_SET_CONSIST_VD_PROPERTY);
          appendTokenIdOption(TOKEN_CONSISTENT, TOKEN_ON);
          appendOption(TOKEN_FORCE, "");
      }
    ;

// ---- Drive groups: exactly one property per command.

DgSet
    : CtrlNum TOKEN_SLASH TOKEN_OBJ_DG DGNumberList TOKEN_SET DgSetOptions
      { setCommand(TOKEN_SET, TOKEN_CPID_SET_DG_PROPERTY); }
    | CtrlNum TOKEN_SLASH TOKEN_DGALL TOKEN_SET DgSetOptions
      {
          setCommand(TOKEN_SET, TOKEN_CPID_SET_DG_PROPERTY);
          appendTokenIdOption(TOKEN_OBJ_DG, TOKEN_OBJ_ALL);
      }
    ;

DgSetOptions
    : SecurityEnblOption
    | HideOption
    | TOKEN_TRANSPORT TOKEN_EQUAL TOKEN_ON TransportDgOptions { appendTokenIdOption(TOKEN_TRANSPORT, TOKEN_ON); }
    | TOKEN_TRANSPORT TOKEN_EQUAL TOKEN_OFF { appendTokenIdOption(TOKEN_TRANSPORT, TOKEN_OFF); }
    ;

TransportDgOptions
    : %empty
    | TransEDHSP
    | TransSDHSP
    | TransSDHSP TransEDHSP
    | TransEDHSP TransSDHSP
    ;

TransEDHSP
    : TOKEN_EXCLUSIVE_DHSP TOKEN_EQUAL TOKEN_ON { appendTokenIdOption(TOKEN_EXCLUSIVE_DHSP, TOKEN_ON); }
    | TOKEN_EXCLUSIVE_DHSP TOKEN_EQUAL TOKEN_OFF { appendTokenIdOption(TOKEN_EXCLUSIVE_DHSP, TOKEN_OFF); }
    ;

TransSDHSP
    : TOKEN_SHARED_DHSP TOKEN_EQUAL TOKEN_ON { appendTokenIdOption(TOKEN_SHARED_DHSP, TOKEN_ON); }
    | TOKEN_SHARED_DHSP TOKEN_EQUAL TOKEN_OFF { appendTokenIdOption(TOKEN_SHARED_DHSP, TOKEN_OFF); }
    ;
