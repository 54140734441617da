// Deleting virtual drives, clearing the configuration, and online capacity expansion.
//! commands: DelVD CfgDelete VDExpansion

DelVD
    : CtrlNum TOKEN_SLASH TOKEN_OBJ_VD VDNumberList OptDelete VDDelOpt
      { setCommand(TOKEN_DEL, TOKEN_CPID_DEL_VD); }
    | CtrlNum TOKEN_SLASH TOKEN_OBJ_VD_ALL OptDelete
      {
          setCommand(TOKEN_DEL, TOKEN_CPID_DEL_VD);
          appendTokenIdOption(TOKEN_OBJ_VD, TOKEN_OBJ_ALL);
      }
          VDDelOpt
    ;

OptDelete
    : TOKEN_DEL
    | TOKEN_DELETE
    ;

VDDelOpt
    : %empty
    | OptionForce
    | TVVD
    | DiscardCacheOpt
    | DiscardCacheOpt OptionForce
    | OptionForce DiscardCacheOpt
    ;

DiscardCacheOpt
    : TOKEN_DISCARDCACHE { appendOption(TOKEN_DISCARDCACHE, $1); }
    ;

CfgDelete
    : CtrlNum TOKEN_DELETE TOKEN_CONFIG OptionForceTmp
      {
          setCommand(TOKEN_DELETE, TOKEN_CPID_DEL_VD);
          appendOption(TOKEN_CONFIG, "");
      }
    ;

VDExpansion
    : CtrlNum TOKEN_SLASH TOKEN_OBJ_VD VDNumberList TOKEN_EXPAND TOKEN_SIZE TOKEN_EQUAL SizeNUnit OptExpArray
      {
          setCommand(TOKEN_ADD, TOKEN_CPID_VD_EXPANSION);
          appendOption(TOKEN_SIZE, $8);
      }
    | CtrlNum TOKEN_SLASH TOKEN_OBJ_VD_ALL TOKEN_EXPAND TOKEN_SIZE TOKEN_EQUAL SizeNUnit OptExpArray
      {
          setCommand(TOKEN_ADD, TOKEN_CPID_VD_EXPANSION);
          appendTokenIdOption(TOKEN_OBJ_VD, TOKEN_OBJ_ALL);
          appendOption(TOKEN_SIZE, $7);
      }
    ;

OptExpArray
    : %empty
    | TOKEN_EXPANDARRAY { appendTokenIdOption(TOKEN_EXPANDARRAY, TOKEN_EXPANDARRAY); }
    ;
