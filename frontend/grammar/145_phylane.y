// Controller phys (show, set one setting, compare link speed, reset) and PCIe lanes.
//! commands: CtrlPhy CtrlLane

CtrlPhy
    : PhyNum TOKEN_SHOW { setCommand(TOKEN_SHOW, TOKEN_CPID_CTRL_PHYINFO); } ShowPhyCmdOpt
    | PhyNum TOKEN_SET { setCommand(TOKEN_SET, TOKEN_CPID_CTRL_PHYINFO); } SetPhyCmdOpt
    // A whole link-rate code only: 0 link down, 1 to 3 for 3, 6 and 12 Gb/s.
    | PhyNum TOKEN_COMPARE TOKEN_PHY_LINK_SPEED TOKEN_EQUAL TOKEN_NUMBER
      {
          setCommand(TOKEN_COMPARE, TOKEN_CPID_CTRL_PHYINFO);
          appendOption(TOKEN_COMPARE, "");
          appendOption(TOKEN_PHY_LINK_SPEED, $5);
      }
    | PhyNum TOKEN_RESET ResetPhyCmdOpt { setCommand(TOKEN_RESET, TOKEN_CPID_CTRL_PHYINFO); }
    ;

ShowPhyCmdOpt
    : %empty { appendOption(TOKEN_PHY_SHOW, ""); }
    | TOKEN_ALL { appendOption(TOKEN_ALL, ""); }
    | TOKEN_PHY_ERROR_COUNTERS { appendOption(TOKEN_PHY_ERROR_COUNTERS, ""); }
    ;

// Speeds in Gb/s as typed.
SetPhyCmdOpt
    : TOKEN_PHY_LINK_SPEED TOKEN_EQUAL linkSpeed { appendOption(TOKEN_PHY_LINK_SPEED, $3); }
    | TOKEN_STATE TOKEN_EQUAL vwOnOffOptions { appendOption(TOKEN_STATE, $3); }
    ;

linkSpeed
    : TOKEN_NUMBER
    | TOKEN_DEC_NUMBER
    ;

ResetPhyCmdOpt
    : %empty { appendOption(TOKEN_RESET, ""); }
    | TOKEN_HARD { appendOption(TOKEN_HARD, ""); }
    ;

CtrlLane
    : LaneNum TOKEN_SHOW { setCommand(TOKEN_SHOW, TOKEN_CPID_CTRL_LANEINFO); } ShowLaneCmdOpt
    | LaneNum TOKEN_SET { setCommand(TOKEN_SET, TOKEN_CPID_CTRL_LANEINFO); } SetLaneCmdOpt
    ;

ShowLaneCmdOpt
    : %empty { appendOption(TOKEN_LANE_SHOW, ""); }
    ;

// Speeds in GT/s as typed.
SetLaneCmdOpt
    : TOKEN_PCI_LANE_SPEED TOKEN_EQUAL laneSpeed { appendOption(TOKEN_PCI_LANE_SPEED, $3); }
    ;

laneSpeed
    : TOKEN_NUMBER
    | TOKEN_DEC_NUMBER
    ;
