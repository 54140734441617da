// Enclosure, drive, hot-spare, drive-operation, firmware-download, battery, phy, lane and diagnostics lines.
#include <gtest/gtest.h>

#include "command/TokenIds.h"
#include "grammar/GrammarCase.h"

namespace {
// Feeds typed command lines to the grammar and checks the command that each leaves, as text.
// expectAccepted and expectRejected pass a table's lines one by one to parseLine, which reduces
// the parser's dump to verb, processor id and options, with the objects from the path first.
// Strings are compared whole, so option order, repeated options, empty values and trailing blanks
// all count. The third string of a rejected row is the dump left behind, and an empty one skips
// that check. The tests share nothing but the constants below, so they do not depend on running
// order.
const std::string kDrive = "OBJ_CONTROLLER=0 OBJ_ENCLOSURE=8 OBJ_SLOT=3";
// A path such as /c0/s2 names no enclosure, yet the command still carries one: 65535, stored after
// the slot. In kDrive the enclosure comes before the slot, so the two prefixes differ in order as
// well as in numbers.
const std::string kBareSlot = "OBJ_CONTROLLER=0 OBJ_SLOT=2 OBJ_ENCLOSURE=65535";
}  // namespace

// The word after show selects the processor. Plain show, all, jbod, securitykey and poh stay with
// CPID_SHOW_DRIVE_INFO, init and pr go to CPID_SHOW_DRV_OPER_STAT, and scnvram has a processor of
// its own. A path that ends at the enclosure goes to CPID_SHOW_ENCL_INFO instead.
TEST(GrammarDriveShow, OneOptionPicksTheReport) {
    // Short and long spellings must leave the same command, as init and initialization do. jbod
    // carries a number, 0 alone and 1 when all follows, where the other reports store an empty
    // value. The scnvram rows repeat their verb as an option, SHOW= or CLEAR=, ahead of SCNVRAM=.
    // An enclosure given as eall is stored as the single number 705, not as a list of enclosures.
    expectAccepted({
        {"/c0/e8/s3 show", "SHOW CPID_SHOW_DRIVE_INFO | " + kDrive},
        {"/c0/e8/s3 show all", "SHOW CPID_SHOW_DRIVE_INFO | " + kDrive + " ALL="},
        {"/c0/e8/s3 show init", "SHOW CPID_SHOW_DRV_OPER_STAT | " + kDrive + " INITIALIZATION="},
        {"/c0/e8/s3 show initialization", "SHOW CPID_SHOW_DRV_OPER_STAT | " + kDrive + " INITIALIZATION="},
        {"/c0/e8/s3 show pr", "SHOW CPID_SHOW_DRV_OPER_STAT | " + kDrive + " PATROLREAD="},
        {"/c0/s2 show jbod", "SHOW CPID_SHOW_DRIVE_INFO | " + kBareSlot + " JBOD=0"},
        {"/c0/s2 show jbod all", "SHOW CPID_SHOW_DRIVE_INFO | " + kBareSlot + " JBOD=1"},
        {"/c0/e8/s3 show securitykey keyid", "SHOW CPID_SHOW_DRIVE_INFO | " + kDrive + " KEYID="},
        {"/c0/e8/s3 show poh ignoreselftest", "SHOW CPID_SHOW_DRIVE_INFO | " + kDrive + " POH= IGNORESELFTEST="},
        {"/c0/e8/s3 show scnvram", "SHOW CPID_SC_NVRAM | " + kDrive + " SHOW= SCNVRAM="},
        {"/c0/e8/s3 clear scnvram", "CLEAR CPID_SC_NVRAM | " + kDrive + " CLEAR= SCNVRAM="},
        {"/c0/e8 show", "SHOW CPID_SHOW_ENCL_INFO | OBJ_CONTROLLER=0 OBJ_ENCLOSURE=8"},
        {"/c0/e8 show status extended",
         "SHOW CPID_SHOW_ENCL_INFO | OBJ_CONTROLLER=0 OBJ_ENCLOSURE=8 STATUS= EXTENDED="},
        {"/c0/eall show phyerrorcounters",
         "SHOW CPID_SHOW_ENCL_INFO | OBJ_CONTROLLER=0 OBJ_ENCLOSURE=705 PHY_ERROR_COUNTERS="},
    });
    // extended is accepted after status but not straight after show. The message then expects $end
    // although status would also fit there, so the expecting part is not a full list of the words
    // that show can take. A second report word after smart is refused in the same way.
    expectRejected({
        {"/c0/e8 show extended", "syntax error, unexpected TOKEN_EXTENDED, expecting $end", ""},
        {"/c0/e8 show rebuild", "syntax error, unexpected TOKEN_REBUILD, expecting $end", ""},
        {"/c0/e8/s3 show smart rebuild", "syntax error, unexpected TOKEN_REBUILD, expecting $end", ""},
    });
}

// Adding a hot spare is the one command here with an object kind other than 1. The dump prints the
// kind just in that case, so a row without "kind=" also asserts that the kind is 1.
TEST(GrammarDriveState, HotSparesStatesAndReplacement) {
    // dg=1-3 is spread over ARRAYS=1, ARRAYS=2 and ARRAYS=3 and closed by an empty DG=, while
    // insert keeps its group as DG=0. Deleting jbod leaves the verb SET with a DELETE= option,
    // unlike deleting a hot spare, which leaves DELETE. FORCE= follows GOOD= but precedes JBOD=
    // and DELETE=. security=on stores the token id as a number, whereas bootdrive=off stores an
    // empty OFF= before BOOTDRIVE=, and abort becomes STOP=.
    expectAccepted({
        {"/c0/e8/s4 add hotsparedrive", "ADD CPID_ADD_HSP_DRIVE kind=6 | OBJ_CONTROLLER=0 OBJ_ENCLOSURE=8 OBJ_SLOT=4"},
        {"/c0/e8/s4 add hotsparedrive dg=1-3 enclaffinity nonrevertible",
         "ADD CPID_ADD_HSP_DRIVE kind=6 | OBJ_CONTROLLER=0 OBJ_ENCLOSURE=8 OBJ_SLOT=4 ARRAYS=1 ARRAYS=2 ARRAYS=3 DG= "
         "ENCL_AFFINITY= NONREVERTIBLE="},
        {"/c0/e8/s4 delete hotsparedrive",
         "DELETE CPID_DELETE_HSP_DRIVE | OBJ_CONTROLLER=0 OBJ_ENCLOSURE=8 OBJ_SLOT=4"},
        {"/c0/s2 set jbod force", "SET CPID_SET_DRV_STATE | " + kBareSlot + " FORCE= JBOD="},
        {"/c0/s2 set good force", "SET CPID_SET_DRV_STATE | " + kBareSlot + " GOOD= FORCE="},
        {"/c0/s2 del jbod", "SET CPID_SET_DRV_STATE | " + kBareSlot + " DELETE="},
        {"/c0/s2 delete jbod force", "SET CPID_SET_DRV_STATE | " + kBareSlot + " FORCE= DELETE="},
        {"/c0/s2 set security=on", "SET CPID_SET_DRV_STATE | " + kBareSlot + " SECURITY=" + id(TOKEN_ON)},
        {"/c0/s2 set bootdrive=off", "SET CPID_SET_DRV_STATE | " + kBareSlot + " OFF= BOOTDRIVE="},
        {"/c0/s2 set missing", "SET CPID_SET_DRV_STATE | " + kBareSlot + " MISSING="},
        {"/c0/s2 set taskmgmt abort", "SET CPID_SET_DRV_STATE | " + kBareSlot + " STOP= TASKMGMT="},
        {"/c0/e8/s4 insert dg=0 array=0 row=1",
         "INSERT CPID_REPLACE_MISSING_DRV | OBJ_CONTROLLER=0 OBJ_ENCLOSURE=8 OBJ_SLOT=4 DG=0 ARRAY=0 ROWNUM=1"},
    });
    // The hot-spare options have one order: groups, then enclaffinity, then nonrevertible. dgs and
    // dg give the same token, which is why the message names TOKEN_DG. dgs=256 is well formed and
    // fails the range check instead, whose message ends in a blank that must stay in the expected
    // text. online takes no force, though good and jbod do, and security can be turned on here but
    // not off.
    expectRejected({
        {"/c0/e8/s4 add hotsparedrive enclaffinity dgs=0", "syntax error, unexpected TOKEN_DG, expecting $end", ""},
        {"/c0/e8/s4 add hotsparedrive nonrevertible enclaffinity",
         "syntax error, unexpected TOKEN_ENCL_AFFINITY, expecting $end", ""},
        {"/c0/e8/s4 add hotsparedrive dgs=256", "Invalid object range or count ", ""},
        {"/c0/s2 set security=off", "syntax error, unexpected TOKEN_OFF, expecting TOKEN_ON", ""},
        {"/c0/s2 set online force", "syntax error, unexpected TOKEN_FORCE, expecting $end", ""},
        {"/c0/e8/s4 insert dg=0 row=1", "syntax error, unexpected TOKEN_ROWNUM, expecting TOKEN_ARRAY", ""},
    });
}

// The typed word and the stored verb can differ: abort leaves STOP, spinup leaves SET with the
// processor id of a start, and secureerase leaves START although start is not typed. Starting,
// stopping and resuming have separate processor ids, so a row pins both the verb and the id.
TEST(GrammarDriveOps, OperationsPatternsAndTargets) {
    // A bare erase gets SIMPLE= by default. Erase modifiers and patterns are stored before ERASE=
    // itself, and a pattern keeps its text, so 01001101 does not lose its leading zero. COPYBACK=
    // comes before its target, which is split in two: 8:4 gives enclosure 8 and slot 4, and :4
    // gives enclosure 65535, the same number a path without an enclosure gets.
    expectAccepted({
        {"/c0/e8/s3 start erase", "START CPID_START_DRV_OPERATION | " + kDrive + " SIMPLE= ERASE="},
        {"/c0/e8/s3 start erase normal patterna=1 patternb=2",
         "START CPID_START_DRV_OPERATION | " + kDrive + " NORMAL= ERASEPATTERN_A=1 ERASEPATTERN_B=2 ERASE="},
        {"/c0/e8/s3 start erase crypto patternb=01001101",
         "START CPID_START_DRV_OPERATION | " + kDrive + " CRYPTO= ERASEPATTERN_B=01001101 ERASE="},
        {"/c0/e8/s3 start erase threepass", "START CPID_START_DRV_OPERATION | " + kDrive + " THREE_PASS= ERASE="},
        // The target's two ids have no name in the main numbering.
        {"/c0/e8/s3 start copyback target=8:4", "START CPID_START_DRV_OPERATION | " + kDrive +
                                                    " COPYBACK= " + id(TOKEN_ENCDEVID) + "=8 " + id(TOKEN_PD) + "=4"},
        {"/c0/e8/s3 start copyback target=:4", "START CPID_START_DRV_OPERATION | " + kDrive + " COPYBACK= " +
                                                   id(TOKEN_ENCDEVID) + "=65535 " + id(TOKEN_PD) + "=4"},
        {"/c0/e8/s3 start init", "START CPID_START_DRV_OPERATION | " + kDrive + " INITIALIZATION="},
        {"/c0/e8/s3 stop init", "STOP CPID_STOP_DRV_OPERATION | " + kDrive + " INITIALIZATION="},
        {"/c0/e8/s3 abort locate", "STOP CPID_STOP_DRV_OPERATION | " + kDrive + " LOCATE="},
        {"/c0/e8/s3 start sanitize blockerase ause",
         "START CPID_START_DRV_OPERATION | " + kDrive + " AUSE=ause SANITIZE= BLOCKERASE="},
        {"/c0/e8/s3 resume copyback", "RESUME CPID_RESUME_DRV_OPERATION | " + kDrive + " COPYBACK="},
        {"/c0/e8/s3 spinup", "SET CPID_START_DRV_OPERATION | " + kDrive + " SPINUP="},
        {"/c0/e8/s3 secureerase force", "START CPID_START_DRV_OPERATION | " + kDrive + " FORCE= SECUREERASE="},
        {"/c0/e8/s3 reset errorcounters type=7",
         "RESET CPID_CTRL_RESET_PHY_ERROR | " + kDrive + " ERRORCOUNTERS= RAID_TYPE=7"},
        {"/c0/e8/s3 reset phyerrorcounters", "RESET CPID_CTRL_RESET_PHY_ERROR | " + kDrive + " PHY_ERROR_COUNTERS="},
    });
    // The erase kinds differ in the patterns they take: normal takes both with a before b, simple
    // fails at the second one, and standard fails at the first. sanitize has to be followed by its
    // method. The 70000:4 row also checks what is left behind: "65535 0" is how a command with
    // verb none and processor id 0 is printed, so the drive from the path is already stored while
    // verb, processor and target are not.
    expectRejected({
        {"/c0/e8/s3 start erase normal patternb=1 patterna=2",
         "syntax error, unexpected TOKEN_ERASEPATTERN_A, expecting $end", ""},
        {"/c0/e8/s3 start erase simple patterna=1 patternb=2",
         "syntax error, unexpected TOKEN_ERASEPATTERN_B, expecting $end", ""},
        {"/c0/e8/s3 start erase standard patterna=1", "syntax error, unexpected TOKEN_ERASEPATTERN_A, expecting $end",
         ""},
        {"/c0/e8/s3 start sanitize",
         "syntax error, unexpected $end, expecting TOKEN_OVERWRITE or TOKEN_BLOCKERASE or TOKEN_CRYPTOERASE", ""},
        {"/c0/e8/s3 pause locate", "syntax error, unexpected TOKEN_LOCATE, expecting TOKEN_COPYBACK or TOKEN_REBUILD",
         ""},
        {"/c0/e8/s3 stop sanitize", "syntax error, unexpected TOKEN_SANITIZE", ""},
        // The copyback target is bounded like any enclosure and slot; nothing is appended.
        {"/c0/e8/s3 start copyback target=70000:4", "Invalid object range or count ", "65535 0 | " + kDrive},
        {"/c0/e8/s3 start copyback target=8:256", "Invalid object range or count ", ""},
        {"/c0/e8/s3 start copyback target=:300", "Invalid object range or count ", ""},
    });
}

// Enclosure and drive downloads share verb and processor id. What separates them in the command is
// the slot in the object part, while the grammar gives each path its own set of options.
TEST(GrammarDriveFirmware, DriveAndEnclosureForms) {
    // Ends right after the bar and its blank, so that an object prefix, encl or kDrive, can follow
    // directly.
    const std::string dl = "DOWNLOAD CPID_PD_FW_DOWNLOAD | ";
    const std::string encl = "OBJ_CONTROLLER=0 OBJ_ENCLOSURE=8";
    // A numeric mode is stored as a value, as in MODE=7, but the letters e and f leave an empty
    // MODE= followed by MODE_E= or MODE_F=. Stored order is not typed order: "mode=e forceactivate
    // delay=5" becomes DELAY=5 FORCEACTIVATE= MODE= MODE_E=, and "parallel force" comes out with
    // FORCE= first. The mode=f rows have no source path, and on an enclosure the delay is optional
    // with that mode.
    expectAccepted({
        {"/c0/e8 download src=x", dl + encl + " SOURCE_PATH=x"},
        {"/c0/e8 download src=x forceactivate", dl + encl + " SOURCE_PATH=x FORCEACTIVATE="},
        {"/c0/e8 download src=expander.fw forceactivate mode=7 bufferid=2",
         dl + encl + " SOURCE_PATH=expander.fw FORCEACTIVATE= MODE=7 BUFFERID=2"},
        {"/c0/e8 download src=x mode=e forceactivate delay=5",
         dl + encl + " SOURCE_PATH=x DELAY=5 FORCEACTIVATE= MODE= MODE_E="},
        {"/c0/e8 download mode=f delay=9", dl + encl + " DELAY=9 MODE= MODE_F="},
        {"/c0/e8/s3 download src=x mode=e offline activatenow delay=30",
         dl + kDrive + " SOURCE_PATH=x OFFLINE= DELAY=30 ACTIVATENOW= MODE= MODE_E="},
        {"/c0/e8/s3 download mode=f", dl + kDrive + " MODE= MODE_F="},
        {"/c0/e8/s3 download src=x mode=7", dl + kDrive + " SOURCE_PATH=x MODE=7"},
        {"/c0/e8/s3 download src=x satabridge mode=5 parallel force",
         dl + kDrive + " SOURCE_PATH=x SATA_BRIDGE= MODE=5 FORCE= PARALLEL="},
        {"/c0/e8/s3 download status", dl + kDrive + " STATUS="},
    });
    // On an enclosure forceactivate has to come before a numeric mode, and on a drive offline
    // needs activatenow before a delay. The scanner reads the letter f as TOKEN_FOREIGN and e as
    // TOKEN_OBJ_ENCLOSURE, which explains the odd names in the mode=f message. The range
    // 65530-65536 fails at its upper end, one past 65535. Its message has no trailing blank while
    // the list form has one, and both are compared exactly.
    expectRejected({
        {"/c0/eall download src=x", "syntax error, unexpected TOKEN_DOWNLOAD, expecting TOKEN_SHOW or TOKEN_SLASH", ""},
        {"/c0/e8 download src=x mode=7 forceactivate", "syntax error, unexpected TOKEN_FORCEACTIVATE, expecting $end",
         ""},
        {"/c0/e8/s3 download src=x mode=e offline delay=30", "syntax error, unexpected TOKEN_DELAY, expecting $end",
         ""},
        {"/c0/e8/s3 download src=x mode=f",
         "syntax error, unexpected TOKEN_FOREIGN, expecting TOKEN_NUMBER or TOKEN_OBJ_ENCLOSURE", ""},
        {"/c0/e8/s3 download src=x bufferid=2", "syntax error, unexpected TOKEN_BUFFERID, expecting $end", ""},
        {"/c0/e8 download src=x parallel", "syntax error, unexpected TOKEN_PARALLEL, expecting $end", ""},
        // Every enclosure of the list is bounded, not only a lone one.
        {"/c0/e1,70000 download src=x", "Invalid object range or count ", ""},
        {"/c0/e65530-65536 download src=x", "Invalid object range or count", ""},
    });
}

// The power source is named by the path: bbu stores OBJ_BBU and ov stores OBJ_OV, with the same
// processor. energypack and ep are asked of the controller itself and go to CPID_CTRL_MCINFO.
TEST(GrammarBattery, ShowSetAndLearn) {
    // The path gives the battery no number, so its option has an empty value and the prefix ends
    // in "=". Rows therefore add their options with a leading blank.
    const std::string bbu = "OBJ_CONTROLLER=0 OBJ_BBU=";
    // Repeated options are kept, not merged: "all all" leaves ALL= twice, and "learnstarttime=mon
    // 4" leaves BBULEARN_STARTTIME twice, the word first and the number second. Numbers stay as
    // typed, 0x10 included. Starting a learn cycle uses the same processor as the settings,
    // CPID_CTRL_BBUSET, whereas the retention test and mfg have their own.
    expectAccepted({
        {"/c0/bbu show", "SHOW CPID_CTRL_BBUINFO | " + bbu + " BBU_SHOW="},
        {"/c0/ov show", "SHOW CPID_CTRL_BBUINFO | OBJ_CONTROLLER=0 OBJ_OV= BBU_SHOW="},
        {"/c0/bbu show status learn", "SHOW CPID_CTRL_BBUINFO | " + bbu + " STATUS= LEARNJOB="},
        {"/c0/bbu show all all", "SHOW CPID_CTRL_BBUINFO | " + bbu + " ALL= ALL="},
        {"/c0/bbu show gasgauge offset=0x10 numbytes=16",
         "SHOW CPID_CTRL_BBUINFO | " + bbu + " BBU_GASGAUGEGEEPDATA= OFFSET=0x10 NUMBYTES=16"},
        {"/c0/bbu set learnstarttime=off", "SET CPID_CTRL_BBUSET | " + bbu + " BBULEARN_STARTTIME=off"},
        {"/c0/bbu set learndelayinterval=24 learnstarttime=mon 4",
         "SET CPID_CTRL_BBUSET | " + bbu + " BBULEARN_INT=24 BBULEARN_STARTTIME=mon BBULEARN_STARTTIME=4"},
        {"/c0/bbu set bbumode=300 autolearnmode=2",
         "SET CPID_CTRL_BBUSET | " + bbu + " BBUMODE=300 BBUAUTOLEARNMODE=2"},
        {"/c0/bbu set powermode=sleep writeaccess=sealed",
         "SET CPID_CTRL_BBUSET | " + bbu + " POWERMODE=sleep WRITEACCESS=sealed"},
        {"/c0/bbu start learn", "START CPID_CTRL_BBUSET | " + bbu + " LEARNJOB="},
        {"/c0/bbu start retentiontest", "START CPID_BBU_RETENTIONTEST | " + bbu + " RETENTIONTEST="},
        {"/c0/bbu set mfg file=x", "SET CPID_CTRL_BBUMFG | " + bbu + " FILEPATH=x MFG="},
        {"/c0 show energypack", "SHOW CPID_CTRL_MCINFO | OBJ_CONTROLLER=0 ENERGYPACK="},
        {"/c0 show ep", "SHOW CPID_CTRL_MCINFO | OBJ_CONTROLLER=0 ENERGYPACK="},
    });
    // off is complete by itself as a start time, but mon needs a number after it. set must be
    // followed by at least one setting.
    expectRejected({
        {"/c0/bbu set learnstarttime=mon", "syntax error, unexpected $end, expecting TOKEN_NUMBER", ""},
        {"/c0/bbu set", "syntax error, unexpected $end", ""},
    });
}

// The phy rows share one processor id, so the verb alone tells show, set, compare and reset apart.
// Lanes work the same way with CPID_CTRL_LANEINFO.
TEST(GrammarPhyLane, OneSettingPerCommand) {
    // compare repeats its verb as an empty COMPARE= before the speed. A bare reset stores RESET=,
    // but "reset hard" stores HARD= in its place, not both. Speeds stay text, so 1.5 is not
    // rounded.
    expectAccepted({
        {"/c0/p1 show", "SHOW CPID_CTRL_PHYINFO | OBJ_CONTROLLER=0 OBJ_PHY=1 PHY_SHOW="},
        {"/c0/pall show phyerrorcounters", "SHOW CPID_CTRL_PHYINFO | OBJ_CONTROLLER=0 OBJ_PHY=705 PHY_ERROR_COUNTERS="},
        {"/c0/p1 set linkspeed=1.5", "SET CPID_CTRL_PHYINFO | OBJ_CONTROLLER=0 OBJ_PHY=1 PHY_LINK_SPEED=1.5"},
        {"/c0/p1 set state=off", "SET CPID_CTRL_PHYINFO | OBJ_CONTROLLER=0 OBJ_PHY=1 STATE=off"},
        {"/c0/p1 compare linkspeed=2",
         "COMPARE CPID_CTRL_PHYINFO | OBJ_CONTROLLER=0 OBJ_PHY=1 COMPARE= PHY_LINK_SPEED=2"},
        {"/c0/p1 reset", "RESET CPID_CTRL_PHYINFO | OBJ_CONTROLLER=0 OBJ_PHY=1 RESET="},
        {"/c0/p1 reset hard", "RESET CPID_CTRL_PHYINFO | OBJ_CONTROLLER=0 OBJ_PHY=1 HARD="},
        {"/c0/ln1 show", "SHOW CPID_CTRL_LANEINFO | OBJ_CONTROLLER=0 OBJ_LANE=1 LANE_SHOW="},
        {"/c0/ln2 set lanespeed=2.5", "SET CPID_CTRL_LANEINFO | OBJ_CONTROLLER=0 OBJ_LANE=2 PCI_LANE_SPEED=2.5"},
    });
    // set takes a decimal speed but compare takes whole numbers: 1.5 is scanned as
    // TOKEN_DEC_NUMBER and refused. Changing speed and state needs two commands.
    expectRejected({
        {"/c0/ln1 show all", "syntax error, unexpected TOKEN_ALL, expecting $end", ""},
        {"/c0/p1 compare linkspeed=1.5", "syntax error, unexpected TOKEN_DEC_NUMBER, expecting TOKEN_NUMBER", ""},
        {"/c0/p1 set linkspeed=3 state=on", "syntax error, unexpected TOKEN_STATE, expecting $end", ""},
    });
}

// Similar words can lead to different processors here: start dpm and the dpmstat lines use
// CPID_DPM, while show dpm is answered by CPID_CTRL_INFO.
TEST(GrammarDiagnostics, SnapdumpsMonitorRepairAndSpdm) {
    // Begins with a blank so that it can be appended to a prefix or another option. In the rows
    // below FILEPATH, SEAL and FORCE are stored before this pair although they are typed after it,
    // while SUBJECT and INVALIDATE follow it.
    const std::string slot = " SLOTGROUP=0 SLOT=1";
    // A numbered snapdump stores its id last, after the file and norttdump, while id=all becomes a
    // plain ALL= with no ID. Monitor types are stored under RAID_TYPE as decimal token ids, not as
    // the typed word, hence the calls to id(). The repair rows carry START= or STOP= before
    // REPAIR=, and FORCE= after it.
    expectAccepted({
        {"/c0 show snapdump", "SHOW CPID_SNAPDUMP | OBJ_CONTROLLER=0"},
        {"/c0 set snapdump delayocr=20 savecount=3", "SET CPID_SNAPDUMP | OBJ_CONTROLLER=0 DELAYOCR=20 SAVECOUNT=3"},
        {"/c0 set snapdump state=on", "SET CPID_SNAPDUMP | OBJ_CONTROLLER=0 STATE=on"},
        {"/c0 get snapdump id=3 file=x norttdump",
         "GET CPID_SNAPDUMP | OBJ_CONTROLLER=0 FILEPATH=x NORTTDUMP=norttdump ID=3"},
        {"/c0 get snapdump id=all", "GET CPID_SNAPDUMP | OBJ_CONTROLLER=0 ALL="},
        {"/c0 get snapdump", "GET CPID_SNAPDUMP | OBJ_CONTROLLER=0"},
        {"/c0 delete snapdump force", "DELETE CPID_SNAPDUMP | OBJ_CONTROLLER=0 FORCE="},
        {"/c0 start dpm", "START CPID_DPM | OBJ_CONTROLLER=0"},
        {"/c0/e8/s3 show dpmstat type=hist", "SHOW CPID_DPM | " + kDrive + " RAID_TYPE=" + id(TOKEN_DPM_HIST)},
        {"/c0 delete dpmstat type=ra", "DELETE CPID_DPM | OBJ_CONTROLLER=0 RAID_TYPE=" + id(TOKEN_RA)},
        {"/c0 delete dpmstat type=all", "DELETE CPID_DPM | OBJ_CONTROLLER=0 RAID_TYPE=" + id(TOKEN_ALL)},
        {"/c0 show failednvmedevices", "SHOW CPID_NVME_ERROR_HANDLER | OBJ_CONTROLLER=0 FAILEDNVMEDEVICES="},
        {"/c0/e8/s3 stop repair", "STOP CPID_NVME_ERROR_HANDLER | " + kDrive + " STOP= REPAIR="},
        {"/c0/e8/s3 start repair force", "START CPID_NVME_ERROR_HANDLER | " + kDrive + " START= REPAIR= FORCE="},
        {"/c0 show security spdm slotgroup=0 slot=1", "SHOW CPID_SPDM_SECURITY | OBJ_CONTROLLER=0" + slot},
        {"/c0 set security spdm slotgroup=0 slot=1 invalidate force",
         "SET CPID_SPDM_SECURITY | OBJ_CONTROLLER=0 FORCE=" + slot + " INVALIDATE="},
        {"/c0 export security spdm slotgroup=0 slot=1 subject=dn.txt file=csr.pem",
         "EXPORT CPID_SPDM_SECURITY | OBJ_CONTROLLER=0 FILEPATH=csr.pem" + slot + " SUBJECT=dn.txt"},
        {"/c0 import security spdm slotgroup=0 slot=1 file=chain.der seal",
         "IMPORT CPID_SPDM_SECURITY | OBJ_CONTROLLER=0 FILEPATH=chain.der SEAL=seal" + slot},
        {"/c0 get security spdm slotgroup=0 slot=1 file=c.der",
         "GET CPID_SPDM_SECURITY | OBJ_CONTROLLER=0 FILEPATH=c.der" + slot},
        // Not a monitor command: a controller property.
        {"/c0 show dpm", "SHOW CPID_CTRL_INFO | OBJ_CONTROLLER=0 DPM="},
    });
    // Asking for snapdump 3 requires a file, although id=all and no id at all are accepted without
    // one. type=all is good for deleting on the controller but not for showing a drive, where the
    // message lists the four types taken. slotgroup has to come before slot.
    expectRejected({
        {"/c0 get snapdump id=3", "syntax error, unexpected $end, expecting TOKEN_FILEPATH", ""},
        {"/c0/e8/s3 show dpmstat type=all",
         "syntax error, unexpected TOKEN_ALL, expecting TOKEN_RA or TOKEN_DPM_HIST or TOKEN_DPM_LCT or TOKEN_DPM_EXT",
         ""},
        {"/c0 import security spdm slot=1 slotgroup=0 file=c.der",
         "syntax error, unexpected TOKEN_SLOT, expecting TOKEN_SLOTGROUP", ""},
    });
}
