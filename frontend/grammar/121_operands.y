// Object paths, number lists, drive lists, sizes, names and small values shared by the families.
// Every element is bounded by its kind's limit, so no number passes here and wraps later.

// ---- Controllers

CtrlNum
    : TOKEN_SLASH TOKEN_OBJ_CONTROLLER CtrlNumList
      { RAV_CHECK(allOptionsAtMost(TOKEN_OBJ_CONTROLLER, 255), RAV_MSG_RANGE_OR_COUNT); }
    | CtrlNumALL
    ;

CtrlNumALL
    : TOKEN_SLASH TOKEN_CALL
      {
          setObjectKind(CmdObject::kKindController);
          appendTokenIdOption(TOKEN_OBJ_CONTROLLER, TOKEN_OBJ_ALL);
      }
    ;

CtrlNumList
    : CtrlNumber
    | CtrlNumber TOKEN_COMMA CtrlNumList
      { RAV_CHECK(allOptionsAtMost(TOKEN_OBJ_CONTROLLER, 255), RAV_MSG_RANGE_OR_COUNT); }
    ;

CtrlNumber
    : TOKEN_NUMBER
      {
          setObjectKind(CmdObject::kKindController);
          appendOption(TOKEN_OBJ_CONTROLLER, $1);
          RAV_CHECK(optionCount(TOKEN_OBJ_CONTROLLER) <= 255, RAV_MSG_RANGE_OR_COUNT);
      }
    | TOKEN_RANGE_OF_NUMBERS
      {
          setObjectKind(CmdObject::kKindController);
          RAV_CHECK(appendRangeOptions(TOKEN_OBJ_CONTROLLER, $1, 255), RAV_MSG_RANGE_OR_COUNT_NB);
      }
    ;

// ---- Phys and lanes

PhyNum
    : CtrlNum TOKEN_SLASH TOKEN_OBJ_PHY PhyNumList
    | CtrlNum TOKEN_SLASH TOKEN_PALL { appendTokenIdOption(TOKEN_OBJ_PHY, TOKEN_OBJ_ALL); }
    ;

PhyNumList
    : TOKEN_NUMBER
      {
          RAV_CHECK(optionCount(TOKEN_OBJ_PHY) <= 255 && textAtMost($1, 255), RAV_MSG_RANGE_OR_COUNT);
          appendOption(TOKEN_OBJ_PHY, $1);
      }
    | PhyNumList TOKEN_COMMA TOKEN_NUMBER
      {
          RAV_CHECK(optionCount(TOKEN_OBJ_PHY) <= 255 && textAtMost($3, 255), RAV_MSG_RANGE_OR_COUNT);
          appendOption(TOKEN_OBJ_PHY, $3);
      }
    | PhyNumRange
    | PhyNumList TOKEN_COMMA PhyNumRange
    ;

PhyNumRange
    : TOKEN_RANGE_OF_NUMBERS
      { RAV_CHECK(appendRangeOptions(TOKEN_OBJ_PHY, $1, 255), RAV_MSG_RANGE_OR_COUNT_NB); }
    ;

LaneNum
    : CtrlNum TOKEN_SLASH TOKEN_OBJ_LANE LaneNumList
    | CtrlNum TOKEN_SLASH TOKEN_LNALL { appendTokenIdOption(TOKEN_OBJ_LANE, TOKEN_OBJ_ALL); }
    ;

LaneNumList
    : TOKEN_NUMBER
      {
          RAV_CHECK(optionCount(TOKEN_OBJ_LANE) <= 255 && textAtMost($1, 255), RAV_MSG_RANGE_OR_COUNT);
          appendOption(TOKEN_OBJ_LANE, $1);
      }
    | LaneNumList TOKEN_COMMA TOKEN_NUMBER
      {
          RAV_CHECK(optionCount(TOKEN_OBJ_LANE) <= 255 && textAtMost($3, 255), RAV_MSG_RANGE_OR_COUNT);
          appendOption(TOKEN_OBJ_LANE, $3);
      }
    | LaneNumRange
    | LaneNumList TOKEN_COMMA LaneNumRange
    ;

LaneNumRange
    : TOKEN_RANGE_OF_NUMBERS
      { RAV_CHECK(appendRangeOptions(TOKEN_OBJ_LANE, $1, 255), RAV_MSG_RANGE_OR_COUNT_NB); }
    ;

// ---- Enclosures and slots

EnclNum
    : CtrlNum TOKEN_SLASH TOKEN_OBJ_ENCLOSURE EnclNumList
      { RAV_CHECK(allOptionsAtMost(TOKEN_OBJ_ENCLOSURE, 65535), RAV_MSG_RANGE_OR_COUNT); }
    | CtrlNum TOKEN_SLASH TOKEN_EALL { appendTokenIdOption(TOKEN_OBJ_ENCLOSURE, TOKEN_OBJ_ALL); }
    ;

EnclNumList
    : TOKEN_NUMBER
      {
          appendOption(TOKEN_OBJ_ENCLOSURE, $1);
          RAV_CHECK(textAtMost($1, 65535), RAV_MSG_RANGE_OR_COUNT);
      }
    | EnclNumList TOKEN_COMMA TOKEN_NUMBER
      {
          appendOption(TOKEN_OBJ_ENCLOSURE, $3);
          RAV_CHECK(textAtMost($3, 65535), RAV_MSG_RANGE_OR_COUNT);
      }
    | EnclNumRange
    | EnclNumList TOKEN_COMMA EnclNumRange
    ;

EnclNumRange
    : TOKEN_RANGE_OF_NUMBERS
      {
          // Counted as the range grows: it may add 65,536 options, too many to walk the list for each.
          uint32_t count = optionCount(TOKEN_OBJ_ENCLOSURE);
          bool countOk = true;
          bool ok = forEachInRange($1, [&count, &countOk](int32_t n) {
              appendOption(TOKEN_OBJ_ENCLOSURE, intToText(n));
              ++count;
              if (n > 65535) return false;
              countOk = count <= 65535;
              return countOk;
          });
          RAV_CHECK(ok || !countOk, RAV_MSG_RANGE_OR_COUNT_NB);
          RAV_CHECK(countOk, RAV_MSG_RANGE_OR_COUNT);
      }
    ;

PdNum
    : EnclNum TOKEN_SLASH TOKEN_OBJ_SLOT DrvNumList
    | EnclNum TOKEN_SLASH TOKEN_SALL { appendTokenIdOption(TOKEN_OBJ_SLOT, TOKEN_OBJ_ALL); }
    | CtrlNum TOKEN_SLASH TOKEN_OBJ_SLOT DrvNumList { appendOption(TOKEN_OBJ_ENCLOSURE, "65535"); }
    | CtrlNum TOKEN_SLASH TOKEN_SALL
      {
          appendOption(TOKEN_OBJ_ENCLOSURE, "65535");
          appendTokenIdOption(TOKEN_OBJ_SLOT, TOKEN_OBJ_ALL);
      }
    ;

DrvNumList
    : TOKEN_NUMBER
      {
          appendOption(TOKEN_OBJ_SLOT, $1);
          RAV_CHECK(textAtMost($1, 255), RAV_MSG_RANGE_OR_COUNT);
      }
    | DrvNumList TOKEN_COMMA TOKEN_NUMBER
      {
          appendOption(TOKEN_OBJ_SLOT, $3);
          RAV_CHECK(textAtMost($3, 255), RAV_MSG_RANGE_OR_COUNT);
      }
    | DrvNumRange
    | DrvNumList TOKEN_COMMA DrvNumRange
    ;

DrvNumRange
    : TOKEN_RANGE_OF_NUMBERS
      { RAV_CHECK(appendRangeOptions(TOKEN_OBJ_SLOT, $1, 255), RAV_MSG_RANGE_OR_COUNT_NB); }
    ;

// ---- Number lists of other objects

VDNumber
    : TOKEN_NUMBER
      {
          appendOption(TOKEN_OBJ_VD, $1);
          RAV_CHECK(firstOptionAtMost(TOKEN_OBJ_VD, 254) && textAtMost($1, 255), RAV_MSG_RANGE_OR_COUNT);
      }
    | TOKEN_RANGE_OF_NUMBERS
      { RAV_CHECK(appendRangeOptions(TOKEN_OBJ_VD, $1, 254), RAV_MSG_RANGE_OR_COUNT); }
    ;

VDNumberList
    : VDNumber
    | VDNumber TOKEN_COMMA VDNumberList
      { RAV_CHECK(allOptionsAtMost(TOKEN_OBJ_VD, 255), RAV_MSG_RANGE_OR_COUNT); }
    ;

MODENumber
    : TOKEN_NUMBER
      {
          appendOption(TOKEN_OBJ_CONNECTORMODE, $1);
          RAV_CHECK(optionCount(TOKEN_OBJ_CONNECTORMODE) <= 255 && textAtMost($1, 255), RAV_MSG_RANGE_OR_COUNT);
      }
    | TOKEN_RANGE_OF_NUMBERS
      { RAV_CHECK(appendRangeOptions(TOKEN_OBJ_CONNECTORMODE, $1, 255), RAV_MSG_RANGE_OR_COUNT); }
    ;

MODENumberList
    : MODENumber
    | MODENumber TOKEN_COMMA MODENumberList
      { RAV_CHECK(allOptionsAtMost(TOKEN_OBJ_CONNECTORMODE, 255), RAV_MSG_RANGE_OR_COUNT); }
    ;

DGNumber
    : TOKEN_NUMBER
      {
          appendOption(TOKEN_OBJ_DG, $1);
          RAV_CHECK(optionCount(TOKEN_OBJ_DG) <= 255 && textAtMost($1, 255), RAV_MSG_RANGE_OR_COUNT);
      }
    | TOKEN_RANGE_OF_NUMBERS
      { RAV_CHECK(appendRangeOptions(TOKEN_OBJ_DG, $1, 255), RAV_MSG_RANGE_OR_COUNT); }
    ;

DGNumberList
    : DGNumber
    | DGNumber TOKEN_COMMA DGNumberList
    ;

FnNumber
    : TOKEN_NUMBER
      {
          appendOption(TOKEN_OBJ_FOREIGN, $1);
          RAV_CHECK(firstOptionAtMost(TOKEN_OBJ_FOREIGN, 255) && textAtMost($1, 255), RAV_MSG_RANGE_OR_COUNT);
      }
    | TOKEN_RANGE_OF_NUMBERS
      { RAV_CHECK(appendRangeOptions(TOKEN_OBJ_FOREIGN, $1, 255), RAV_MSG_RANGE_OR_COUNT); }
    ;

FnNumberList
    : FnNumber
    | FnNumberList TOKEN_COMMA FnNumber
      { RAV_CHECK(allOptionsAtMost(TOKEN_OBJ_FOREIGN, 255), RAV_MSG_RANGE_OR_COUNT); }
    | FnNumberList FnNumber
    ;

EPDNumber
    : TOKEN_NUMBER
      {
          appendOption(TOKEN_OBJ_EPD, $1);
          RAV_CHECK(firstOptionAtMost(TOKEN_OBJ_EPD, 254) && textAtMost($1, 255), RAV_MSG_RANGE_OR_COUNT);
      }
    | TOKEN_RANGE_OF_NUMBERS
      { RAV_CHECK(appendRangeOptions(TOKEN_OBJ_EPD, $1, 254), RAV_MSG_RANGE_OR_COUNT); }
    ;

EpdNumberList
    : EPDNumber
    | EPDNumber TOKEN_COMMA EpdNumberList
      {
          RAV_CHECK(noDuplicateValues(TOKEN_OBJ_EPD), RAV_MSG_DUPLICATE);
          RAV_CHECK(allOptionsAtMost(TOKEN_OBJ_EPD, 255), RAV_MSG_RANGE_OR_COUNT);
      }
    ;

ArrNumList
    : TOKEN_NUMBER
      {
          RAV_CHECK(optionCount(TOKEN_ARRAYS) <= 255 && textAtMost($1, 255), RAV_MSG_RANGE_OR_COUNT);
          appendOption(TOKEN_ARRAYS, $1);
      }
    | ArrNumList TOKEN_COMMA TOKEN_NUMBER
      {
          RAV_CHECK(optionCount(TOKEN_ARRAYS) <= 255 && textAtMost($3, 255), RAV_MSG_RANGE_OR_COUNT);
          appendOption(TOKEN_ARRAYS, $3);
      }
    | ArrNumRange
    | ArrNumList TOKEN_COMMA ArrNumRange
    ;

ArrNumRange
    : TOKEN_RANGE_OF_NUMBERS
      {
          bool ok = forEachInRange($1, [](int32_t n) {
              if (optionCount(TOKEN_ARRAYS) > 255 || n > 255) return false;
              appendOption(TOKEN_ARRAYS, intToText(n));
              return true;
          });
          RAV_CHECK(ok, RAV_MSG_RANGE_OR_COUNT);
      }
    ;

vdNo
    : TOKEN_VD TOKEN_EQUAL VDNumberList { appendOption(TOKEN_VD, $1); }
    ;

// ---- Drive lists in options

Drives
    : TOKEN_DRIVES TOKEN_EQUAL { resetDriveList(); } PDNumberList
    | TOKEN_DRIVES TOKEN_EQUAL TOKEN_ALL { appendTokenIdOption(TOKEN_OBJ_PD, TOKEN_OBJ_ALL); }
    ;

Spares
    : TOKEN_HOTSPARE TOKEN_EQUAL { resetDriveList(); } PDNumberList
    ;

OptSpares
    : Spares { appendOption(TOKEN_HOTSPARE, intToText(g_driveCounter)); }
    ;

DriveGroups
    : Drives { appendOption(TOKEN_DG, intToText(g_driveCounter)); }
    | DriveGroups Drives { appendOption(TOKEN_DG, intToText(g_driveCounter)); }
    ;

DriveGroups2
    : %empty
    | Drives { appendOption(TOKEN_DG, intToText(g_driveCounter)); }
    | DriveGroups Drives { appendOption(TOKEN_DG, intToText(g_driveCounter)); }
    ;

PDNumberList
    : PDNumber
    | PDNumber TOKEN_COMMA PDNumberList
    ;

PDNumber
    : TOKEN_NUMBER
      { RAV_CHECK(appendDriveEntry($1, g_driveListEnclosure), RAV_MSG_RANGE_OR_COUNT); }
    | TOKEN_RANGE_OF_NUMBERS
      {
          bool ok = forEachInRange($1, [](int32_t n) {
              char slot[12];
              return appendDriveEntry(intToTextBuffer(n, slot), g_driveListEnclosure);
          });
          RAV_CHECK(ok, RAV_MSG_RANGE_OR_COUNT);
      }
    | EncNumber TOKEN_COLON TOKEN_RANGE_OF_NUMBERS
      {
          g_driveListEnclosure = leadingNumber($1);
          bool ok = forEachInRange($3, [](int32_t n) {
              char slot[12];
              return appendDriveEntry(intToTextBuffer(n, slot), g_driveListEnclosure);
          });
          RAV_CHECK(ok, RAV_MSG_RANGE_OR_COUNT);
      }
    | EncNumber TOKEN_COLON TOKEN_NUMBER
      {
          g_driveListEnclosure = leadingNumber($1);
          RAV_CHECK(appendDriveEntry($3, g_driveListEnclosure), RAV_MSG_RANGE_OR_COUNT);
      }
    ;

EncNumber
    : TOKEN_NUMBER { $$ = $1; }
    | TOKEN_OBJ_DG { $$ = "65535"; }
    ;

// ---- Sizes, names, RAID level and small values

SizeNUnit
    : TOKEN_REMAINING { $$ = "REMAINING"; }
    | TOKEN_NUMBER { $$ = keepText(scanner, sizeToBlockCountText($1, TOKEN_SZ_MB)); }
    | TOKEN_NUMBER TOKEN_SZ_KB { $$ = keepText(scanner, sizeToBlockCountText($1, TOKEN_SZ_KB)); }
    | TOKEN_NUMBER TOKEN_SZ_MB { $$ = keepText(scanner, sizeToBlockCountText($1, TOKEN_SZ_MB)); }
    | TOKEN_NUMBER TOKEN_SZ_GB { $$ = keepText(scanner, sizeToBlockCountText($1, TOKEN_SZ_GB)); }
    | TOKEN_NUMBER TOKEN_SZ_TB { $$ = keepText(scanner, sizeToBlockCountText($1, TOKEN_SZ_TB)); }
    | TOKEN_DEC_NUMBER { $$ = keepText(scanner, sizeToBlockCountText($1, TOKEN_SZ_MB)); }
    | TOKEN_DEC_NUMBER TOKEN_SZ_KB { $$ = keepText(scanner, sizeToBlockCountText($1, TOKEN_SZ_KB)); }
    | TOKEN_DEC_NUMBER TOKEN_SZ_MB { $$ = keepText(scanner, sizeToBlockCountText($1, TOKEN_SZ_MB)); }
    | TOKEN_DEC_NUMBER TOKEN_SZ_GB { $$ = keepText(scanner, sizeToBlockCountText($1, TOKEN_SZ_GB)); }
    | TOKEN_DEC_NUMBER TOKEN_SZ_TB { $$ = keepText(scanner, sizeToBlockCountText($1, TOKEN_SZ_TB)); }
    ;

CSSize
    : %empty
    | SizeNUnit { appendOption(TOKEN_SIZE, $1); }
    | CSSize TOKEN_COMMA SizeNUnit { appendOption(TOKEN_SIZE, $3); }
    ;

VDSize
    : %empty
    | TOKEN_SIZE TOKEN_EQUAL CSSize
    | TOKEN_SIZE TOKEN_EQUAL TOKEN_ALL
    ;

CSAlphaNum
    : TOKEN_ALPHANUM_CONSTANT { appendCommaSeparated(TOKEN_NAME, $1); }
    ;

VDName
    : %empty
    | TOKEN_NAME TOKEN_EQUAL CSAlphaNum
    ;

LinkAlphaNum
    : TOKEN_ALPHANUM_CONSTANT { appendCommaSeparated(TOKEN_CONNECTOR_NAME, $1); }
    ;

RaidLevel
    : TOKEN_RAID_TYPE TOKEN_EQUAL TOKEN_RAID_STR TOKEN_NUMBER { appendOption(TOKEN_RAID_TYPE, $4); }
    | TOKEN_RAID_TYPE TOKEN_EQUAL TOKEN_RAID TOKEN_NUMBER { appendOption(TOKEN_RAID_TYPE, $4); }
    | TOKEN_RAID TOKEN_NUMBER { appendOption(TOKEN_RAID_TYPE, $2); }
    | TOKEN_RAID_STR TOKEN_NUMBER { appendOption(TOKEN_RAID_TYPE, $2); }
    ;

OptionForce
    : TOKEN_FORCE { appendOption(TOKEN_FORCE, $1); }
    ;

OptPDPARR
    : TOKEN_PD_PER_ARRAY TOKEN_EQUAL TOKEN_NUMBER { appendOption(TOKEN_PD_PER_ARRAY, $3); }
    ;

onoffs
    : TOKEN_ON { $$ = keepText(scanner, intToText(TOKEN_ON)); }
    | TOKEN_OFF { $$ = keepText(scanner, intToText(TOKEN_OFF)); }
    | TOKEN_DEFAULT { $$ = keepText(scanner, intToText(TOKEN_DEFAULT)); }
    ;

latestNo
    : TOKEN_EQUAL TOKEN_NUMBER { appendOption(TOKEN_LATEST, $2); }
    ;

fileName
    : TOKEN_FILEPATH TOKEN_EQUAL TOKEN_ALPHANUM_CONSTANT { appendOption(TOKEN_FILEPATH, $3); }
    ;

fileNameOne
    : TOKEN_FILEPATHONE TOKEN_EQUAL TOKEN_ALPHANUM_CONSTANT { appendOption(TOKEN_FILEPATHONE, $3); }
    ;

fileNameTwo
    : TOKEN_FILEPATHTWO TOKEN_EQUAL TOKEN_ALPHANUM_CONSTANT { appendOption(TOKEN_FILEPATHTWO, $3); }
    ;
