// Virtual-drive show (details, progress, expansion), bad-block tables and preserved cache.
//! commands: VdShow BBMT PreservedCache

VdShow
    : CtrlNum TOKEN_SLASH TOKEN_OBJ_VD VDNumberList TOKEN_SHOW { setCommand(TOKEN_SHOW, TOKEN_CPID_SHOW_VD_INFO); }
          VdShowOptions
    | CtrlNum TOKEN_SLASH TOKEN_OBJ_VD_ALL TOKEN_SHOW
      {
          setCommand(TOKEN_SHOW, TOKEN_CPID_SHOW_VD_INFO);
          appendTokenIdOption(TOKEN_OBJ_VD, TOKEN_OBJ_ALL);
      }
          VdShowOptions
    // How far the drives can grow: the expansion processor, told apart by its SHOW option.
    | CtrlNum TOKEN_SLASH TOKEN_OBJ_VD VDNumberList TOKEN_SHOW TOKEN_EXPANSION
      {
          setCommand(TOKEN_ADD, TOKEN_CPID_VD_EXPANSION);
          appendTokenIdOption(TOKEN_SHOW, TOKEN_SHOW);
      }
    | CtrlNum TOKEN_SLASH TOKEN_OBJ_VD_ALL TOKEN_SHOW TOKEN_EXPANSION
      {
          setCommand(TOKEN_ADD, TOKEN_CPID_VD_EXPANSION);
          appendTokenIdOption(TOKEN_OBJ_VD, TOKEN_OBJ_ALL);
          appendTokenIdOption(TOKEN_SHOW, TOKEN_SHOW);
      }
    ;

VdShowOptions
    : %empty
    | TOKEN_ALL { appendOption(TOKEN_ALL, ""); }
    | TOKEN_INIT { appendOption(TOKEN_INIT, ""); }
    | TOKEN_CC { appendOption(TOKEN_CC, ""); }
    | TOKEN_BGI { appendOption(TOKEN_BGI, ""); }
    | TOKEN_AUTOBGI { appendOption(TOKEN_AUTOBGI, ""); }
    | TOKEN_UNMAP { appendOption(TOKEN_UNMAP, ""); }
    | TOKEN_MIGRATE { appendOption(TOKEN_MIGRATE, ""); }
    | TOKEN_ERASE { appendOption(TOKEN_ERASE, ""); }
    | TOKEN_VFMAP
      {
          setProcessorId(TOKEN_CPID_LD_VFMAP);
          appendOption(TOKEN_VFMAP, "");
      }
    ;

BBMT
    : CtrlNum TOKEN_SLASH TOKEN_OBJ_VD VDNumberList TOKEN_SHOW TOKEN_BBMT
      {
          setCommand(TOKEN_SHOW, TOKEN_CPID_BBMT);
          appendOption(TOKEN_BBMT, "");
      }
    | CtrlNum TOKEN_SLASH TOKEN_OBJ_VD_ALL TOKEN_SHOW TOKEN_BBMT
      {
          setCommand(TOKEN_SHOW, TOKEN_CPID_BBMT);
          appendTokenIdOption(TOKEN_OBJ_VD, TOKEN_OBJ_ALL);
          appendOption(TOKEN_BBMT, "");
      }
    | CtrlNum TOKEN_SLASH TOKEN_OBJ_VD VDNumberList TOKEN_DELETE TOKEN_BBMT
      {
          setCommand(TOKEN_DELETE, TOKEN_CPID_BBMT);
          appendOption(TOKEN_BBMT, "");
      }
    | CtrlNum TOKEN_SLASH TOKEN_OBJ_VD_ALL TOKEN_DELETE TOKEN_BBMT
      {
          setCommand(TOKEN_DELETE, TOKEN_CPID_BBMT);
          appendTokenIdOption(TOKEN_OBJ_VD, TOKEN_OBJ_ALL);
          appendOption(TOKEN_BBMT, "");
      }
    ;

PreservedCache
    : CtrlNum TOKEN_SHOW TOKEN_PRESERVED_CACHE
      {
          setCommand(TOKEN_SHOW, TOKEN_CPID_PRESERVED_CACHE);
          appendOption(TOKEN_PRESERVED_CACHE, "");
      }
    | CtrlNum TOKEN_SLASH TOKEN_OBJ_VD VDNumberList TOKEN_DELETE TOKEN_PRESERVED_CACHE forceOption
      {
          setCommand(TOKEN_DELETE, TOKEN_CPID_PRESERVED_CACHE);
          appendOption(TOKEN_PRESERVED_CACHE, "");
      }
    | CtrlNum TOKEN_SLASH TOKEN_OBJ_VD_ALL TOKEN_DELETE TOKEN_PRESERVED_CACHE forceOption
      {
          setCommand(TOKEN_DELETE, TOKEN_CPID_PRESERVED_CACHE);
          appendTokenIdOption(TOKEN_OBJ_VD, TOKEN_OBJ_ALL);
          appendOption(TOKEN_PRESERVED_CACHE, "");
      }
    ;
