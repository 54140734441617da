// VPD, SBR, persistent pages, manufacturing data and controller identity settings.
//! commands: StSetVpd SetGetVPD StSetSbr GetSBR PersistentPageUpdate DASmartPollInt SetClkMode
//! commands: SetMFG ShowMFG SetPNPID SubOEMId FwRegion colInfo ScDriveAuth

SetGetVPD
    : setVPD
    | getVPD
    ;

// A region read belongs here but reads the VPD, with the other read form's verb and id.
setVPD
    : CtrlNum TOKEN_SET TOKEN_VPD fileName
      {
          setCommand(TOKEN_SET, TOKEN_CPID_SET_VPD);
          appendOption(TOKEN_VPD, "");
      }
    | CtrlNum TOKEN_SET TOKEN_VPD TOKEN_REGION TOKEN_EQUAL TOKEN_NUMBER fileName
      {
          setCommand(TOKEN_SET, TOKEN_CPID_SET_VPD);
          appendOption(TOKEN_VPD, "");
          appendOption(TOKEN_REGION, $6);
      }
    | CtrlNum TOKEN_GET TOKEN_VPD TOKEN_REGION TOKEN_EQUAL TOKEN_NUMBER fileName
      {
          setCommand(TOKEN_GET, TOKEN_CPID_GET_VPD);
          appendOption(TOKEN_VPD, "");
          appendOption(TOKEN_REGION, $6);
      }
    ;

// "show vpd" carries the verb GET and no SET option: the IT-family processor then shows.
getVPD
    : CtrlNum TOKEN_GET TOKEN_VPD fileName
      {
          setCommand(TOKEN_GET, TOKEN_CPID_GET_VPD);
          appendOption(TOKEN_VPD, "");
      }
    | CtrlNum TOKEN_SHOW TOKEN_VPD
      {
          setCommand(TOKEN_GET, TOKEN_CPID_SHOW_IT_VPD);
          appendOption(TOKEN_VPD, "");
      }
    ;

StSetVpd
    : CtrlNum TOKEN_SET TOKEN_UPDATE_VPD pathNameFwType
      {
          setCommand(TOKEN_SET, TOKEN_CPID_SET_BV_VPD);
          appendOption(TOKEN_UPDATE_VPD, "");
          appendOption(TOKEN_SET, "");
      }
    ;

GetSBR
    : CtrlNum TOKEN_GET TOKEN_SBR TOKEN_PRIMARY fileName
      {
          setCommand(TOKEN_GET, TOKEN_CPID_GET_SBR);
          appendOption(TOKEN_SBR, "");
          appendOption(TOKEN_PRIMARY, "");
      }
    | CtrlNum TOKEN_GET TOKEN_SBR TOKEN_SECONDARY fileName
      {
          setCommand(TOKEN_GET, TOKEN_CPID_GET_SBR);
          appendOption(TOKEN_SBR, "");
          appendOption(TOKEN_SECONDARY, "");
      }
    ;

StSetSbr
    : CtrlNum TOKEN_SET TOKEN_SBR
      {
          setCommand(TOKEN_SET, TOKEN_CPID_IT_SET_CTRL_PROPS);
          appendOption(TOKEN_SBR, "");
      }
    | CtrlNum TOKEN_SET TOKEN_SBR pathNameFwType
      {
          setCommand(TOKEN_SET, TOKEN_CPID_IT_SET_CTRL_PROPS);
          appendOption(TOKEN_SBR, "");
      }
    ;

PersistentPageUpdate
    : CtrlNum TOKEN_SET TOKEN_PERSISTENTPAGE fileName { setCommand(TOKEN_SET, TOKEN_CPID_SET_PERSISTENTPAGE); }
    ;

DASmartPollInt
    : CtrlNum TOKEN_SET TOKEN_DA_SMARTPOLLINTERVAL TOKEN_EQUAL TOKEN_NUMBER
      {
          setCommand(TOKEN_SET, TOKEN_CPID_SET_CTRL_PROP_FACT);
          appendOption(TOKEN_SET, $3);
          appendOption(TOKEN_DA_SMARTPOLLINTERVAL, $5);
      }
    | CtrlNum TOKEN_SHOW TOKEN_DA_SMARTPOLLINTERVAL
      {
          setCommand(TOKEN_SHOW, TOKEN_CPID_SET_CTRL_PROP_FACT);
          appendOption(TOKEN_SHOW, $3);
          appendOption(TOKEN_DA_SMARTPOLLINTERVAL, $3);
      }
    ;

SetClkMode
    : LaneNum TOKEN_SET TOKEN_CLOCKMODE TOKEN_EQUAL TOKEN_NUMBER
      {
          setCommand(TOKEN_SET, TOKEN_CPID_SET_CTRL_PROP_FACT);
          appendOption(TOKEN_CLOCKMODE, $5);
      }
    ;

SetMFG
    : CtrlNum TOKEN_SET TOKEN_MFG fileName { setCommand(TOKEN_SET, TOKEN_CPID_MFGSETTINGS); }
    ;

ShowMFG
    : CtrlNum TOKEN_SHOW TOKEN_MFG
      {
          setCommand(TOKEN_SHOW, TOKEN_CPID_SHOW_MFG);
          appendOption(TOKEN_SHOW, "");
          appendOption(TOKEN_MFG, "");
      }
    ;

SetPNPID
    : CtrlNum TOKEN_SET TOKEN_PNPID fileName { setCommand(TOKEN_SET, TOKEN_CPID_PNPID_SETTINGS); }
    ;

SubOEMId
    : CtrlNum TOKEN_SHOW TOKEN_SUBOEMID
      {
          setCommand(TOKEN_SHOW, TOKEN_CPID_SUBOEMID);
          appendOption(TOKEN_SHOW, "");
          appendOption(TOKEN_SUBOEMID, "");
      }
    | CtrlNum TOKEN_SET TOKEN_SUBOEMID TOKEN_EQUAL TOKEN_NUMBER
      {
          setCommand(TOKEN_SET, TOKEN_CPID_SUBOEMID);
          appendOption(TOKEN_SET, "");
          appendOption(TOKEN_SUBOEMID, $5);
      }
    ;

FwRegion
    : CtrlNum TOKEN_SHOW TOKEN_FWBOOTREGION
      {
          setCommand(TOKEN_SHOW, TOKEN_CPID_FWREGION);
          appendOption(TOKEN_SHOW, "");
          appendOption(TOKEN_FWBOOTREGION, "");
      }
    | CtrlNum TOKEN_SET TOKEN_FWBOOTREGION TOKEN_EQUAL fwbootopts
      {
          setCommand(TOKEN_SET, TOKEN_CPID_FWREGION);
          appendOption(TOKEN_SET, "");
          appendOption(TOKEN_FWBOOTREGION, $5);
      }
    ;

colInfo
    : CtrlNum TOKEN_SHOW TOKEN_COLINFO
      {
          setCommand(TOKEN_SHOW, TOKEN_CPID_COLINFO);
          appendOption(TOKEN_SHOW, "");
      }
    | CtrlNum TOKEN_DELETE TOKEN_COLINFO
      {
          setCommand(TOKEN_DELETE, TOKEN_CPID_COLINFO);
          appendOption(TOKEN_DELETE, "");
      }
    ;

ScDriveAuth
    : CtrlNum TOKEN_SET TOKEN_CHALLENGEVAL
      {
          setCommand(TOKEN_SET, TOKEN_CPID_SC_DRIVE_AUTH);
          appendOption(TOKEN_SET, "");
          appendOption(TOKEN_CHALLENGEVAL, "");
      }
    | CtrlNum TOKEN_VERIFY TOKEN_CHALLENGEVAL
      {
          setCommand(TOKEN_VERIFY, TOKEN_CPID_SC_DRIVE_AUTH);
          appendOption(TOKEN_VERIFY, "");
          appendOption(TOKEN_CHALLENGEVAL, "");
      }
    ;
