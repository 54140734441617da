// Foreign configurations: show, delete, import or preview, with an optional security key.
//! commands: ForeignCfg

ForeignCfg
    : CtrlNum TOKEN_SLASH foreignTkn ForeigOpt { setProcessorId(TOKEN_CPID_FOREIGN); }
    ;

foreignTkn
    : TOKEN_FOREIGN FnNumberList
    | TOKEN_FOREIGNALL { appendTokenIdOption(TOKEN_OBJ_FOREIGN, TOKEN_OBJ_ALL); }
    ;

// The action word is repeated as an option so the processor can tell the actions apart.
ForeigOpt
    : TOKEN_SHOW OptionKey
      {
          setVerb(TOKEN_SHOW);
          appendOption(TOKEN_SHOW, $1);
      }
    | TOKEN_SHOW TOKEN_ALL OptionKey
      {
          setVerb(TOKEN_SHOW);
          appendOption(TOKEN_SHOW, $1);
          appendOption(TOKEN_ALL, $2);
      }
    | OptDelete OptionKey
      {
          setVerb(TOKEN_DEL);
          appendOption(TOKEN_DEL, $1);
      }
    | TOKEN_IMPORT PreviewOpt OptionKey
      {
          setVerb(TOKEN_IMPORT);
          appendOption(TOKEN_IMPORT, $1);
      }
    ;

PreviewOpt
    : %empty
    | TOKEN_PREVIEW { appendOption(TOKEN_PREVIEW, $1); }
    ;

OptionKey
    : %empty
    | TOKEN_SECURITYKEY TOKEN_EQUAL TOKEN_ALPHANUM_CONSTANT { appendOption(TOKEN_KEY, $3); }
    ;
