// Drive-group show, free space, and adding or splitting a drive group's mirror.
//! commands: ShowDG ShowFreeSpc DgMirror

ShowDG
    : CtrlNum TOKEN_SLASH TOKEN_OBJ_DG DGNumberList TOKEN_SHOW DGShowOptLst
      { setCommand(TOKEN_SHOW, TOKEN_CPID_SHOW_DG); }
    | CtrlNum TOKEN_SLASH TOKEN_DGALL TOKEN_SHOW
      {
          setCommand(TOKEN_SHOW, TOKEN_CPID_SHOW_DG);
          appendTokenIdOption(TOKEN_OBJ_DG, TOKEN_OBJ_ALL);
      }
          DGShowOptLst
    ;

DGShowOptLst
    : %empty
    | DGShowOptLst DGShowOpt
    ;

DGShowOpt
    : TVVD
    | TOKEN_ALL { appendTokenIdOption(TOKEN_ALL, TOKEN_ALL); }
    | TOKEN_MIRROR { appendTokenIdOption(TOKEN_MIRROR, TOKEN_MIRROR); }
    ;

ShowFreeSpc
    : CtrlNum TOKEN_SHOW TOKEN_FREESPACE { setCommand(TOKEN_SHOW, TOKEN_CPID_SHOW_FREESPACE); }
    ;

// After "mirror" the scanner delivers the source after "src=" as a number, not a path.
DgMirror
    : CtrlNum TOKEN_SLASH TOKEN_OBJ_DG DGNumberList TOKEN_ADD TOKEN_MIRROR TOKEN_SOURCE_PATH TOKEN_EQUAL TOKEN_NUMBER
      {
          setCommand(TOKEN_ADD, TOKEN_CPID_DG_MIRROR);
          appendOption(TOKEN_SOURCE_PATH, $9);
      }
    | CtrlNum TOKEN_SLASH TOKEN_OBJ_DG DGNumberList TOKEN_ADD TOKEN_MIRROR TOKEN_SOURCE_PATH TOKEN_EQUAL TOKEN_NUMBER
          TOKEN_FORCE
      {
          setCommand(TOKEN_ADD, TOKEN_CPID_DG_MIRROR);
          appendOption(TOKEN_SOURCE_PATH, $9);
          appendOption(TOKEN_FORCE, "");
      }
    | CtrlNum TOKEN_SLASH TOKEN_DGALL TOKEN_ADD TOKEN_MIRROR TOKEN_SOURCE_PATH TOKEN_EQUAL TOKEN_NUMBER
      {
          setCommand(TOKEN_ADD, TOKEN_CPID_DG_MIRROR);
          appendTokenIdOption(TOKEN_OBJ_DG, TOKEN_OBJ_ALL);
          appendOption(TOKEN_SOURCE_PATH, $8);
      }
    | CtrlNum TOKEN_SLASH TOKEN_DGALL TOKEN_ADD TOKEN_MIRROR TOKEN_SOURCE_PATH TOKEN_EQUAL TOKEN_NUMBER TOKEN_FORCE
      {
          setCommand(TOKEN_ADD, TOKEN_CPID_DG_MIRROR);
          appendTokenIdOption(TOKEN_OBJ_DG, TOKEN_OBJ_ALL);
          appendOption(TOKEN_SOURCE_PATH, $8);
          appendOption(TOKEN_FORCE, "");
      }
    | CtrlNum TOKEN_SLASH TOKEN_OBJ_DG DGNumberList TOKEN_SPLIT TOKEN_MIRROR
      { setCommand(TOKEN_SPLIT, TOKEN_CPID_DG_MIRROR); }
    | CtrlNum TOKEN_SLASH TOKEN_DGALL TOKEN_SPLIT TOKEN_MIRROR
      {
          setCommand(TOKEN_SPLIT, TOKEN_CPID_DG_MIRROR);
          appendTokenIdOption(TOKEN_OBJ_DG, TOKEN_OBJ_ALL);
      }
    ;
