// Virtual-drive, drive-group, foreign-configuration and JBOD lines.
#include <gtest/gtest.h>

#include "command/TokenIds.h"
#include "grammar/GrammarCase.h"

namespace {
const std::string kVd0 = "OBJ_CONTROLLER=0 OBJ_VD=0";
// 705 is what the dump shows where the line says "all". The same number appears below for drive
// groups, foreign configurations, JBODs and drives.
const std::string kVdAll = "OBJ_CONTROLLER=0 OBJ_VD=705";
// The dump of "drives=252:0-1": a drive and enclosure pair for both drives in the range, then DG
// with the number of drives, here 2. "252:0-3" would end in DG=4.
const std::string kPair01 = "OBJ_PD=0 OBJ_ENCLOSURE=252 OBJ_PD=1 OBJ_ENCLOSURE=252 DG=2";
}  // namespace

// The verb and processor in the dump do not simply follow the typed words: "show expansion" runs
// through ADD CPID_VD_EXPANSION, and the SHOW option is what sets it apart from a real expansion.
TEST(GrammarVdShow, DetailsBadBlocksCacheAndExpansion) {
    // Option order is part of the expected text. With "delete preservedcache force" a single drive
    // is dumped before FORCE, while for "vall" the 705 comes after it, which is why that row does
    // not use kVdAll.
    expectAccepted({
        {"/c0/v0 show", "SHOW CPID_SHOW_VD_INFO | " + kVd0},
        {"/c0/vall show", "SHOW CPID_SHOW_VD_INFO | " + kVdAll},
        {"/c0/v0,1 show cc", "SHOW CPID_SHOW_VD_INFO | OBJ_CONTROLLER=0 OBJ_VD=0 OBJ_VD=1 CC="},
        {"/c0/v0 show vfmap", "SHOW CPID_LD_VFMAP | " + kVd0 + " VFMAP="},
        {"/c0/v0 delete bbmt", "DELETE CPID_BBMT | " + kVd0 + " BBMT="},
        {"/c0/vall show bbmt", "SHOW CPID_BBMT | " + kVdAll + " BBMT="},
        {"/c0/v0 delete preservedcache force", "DELETE CPID_PRESERVED_CACHE | " + kVd0 + " FORCE= PRESERVED_CACHE="},
        {"/c0/vall delete preservedcache force",
         "DELETE CPID_PRESERVED_CACHE | OBJ_CONTROLLER=0 FORCE= OBJ_VD=705 PRESERVED_CACHE="},
        {"/c0 show preservedcache", "SHOW CPID_PRESERVED_CACHE | OBJ_CONTROLLER=0 PRESERVED_CACHE="},
        {"/c0/v0 show expansion", "ADD CPID_VD_EXPANSION | " + kVd0 + " SHOW=" + id(TOKEN_SHOW)},
        {"/c0/vall show expansion", "ADD CPID_VD_EXPANSION | " + kVdAll + " SHOW=" + id(TOKEN_SHOW)},
    });
    // "del" does not replace "delete" before bbmt or preservedcache, although both words delete a
    // virtual drive. The v255 line is well formed and fails on the object range instead, so its
    // message is not a syntax error.
    expectRejected({
        {"/c0/v0 show all init", "syntax error, unexpected TOKEN_INIT, expecting $end", ""},
        {"/c0/v0 del bbmt", "syntax error, unexpected TOKEN_BBMT, expecting $end", ""},
        {"/c0/v0 del preservedcache", "syntax error, unexpected TOKEN_PRESERVED_CACHE, expecting $end", ""},
        {"/c0/v0 show bbmt all", "syntax error, unexpected TOKEN_ALL, expecting $end", ""},
        {"/c0/v0 show expansion all", "syntax error, unexpected TOKEN_ALL, expecting $end", ""},
        {"/c0/v255 show", "Invalid object range or count ", ""},
    });
}

// Properties can be chained in one line and are dumped after the object. A repeated property is
// not merged: "wrcache=wb wrcache=wt" leaves both values, in typed order, and "name=a,b" leaves
// two names.
TEST(GrammarVdSet, ObjectOptionsBeforeEveryProperty) {
    // Values are compared as token ids, so several spellings can meet in one token: "nora" is
    // expected as TOKEN_RAN and "direct" as TOKEN_DIO. With vfmap the access policy is dumped
    // ahead of VF or PF although it is typed after them.
    expectAccepted({
        {"/c0/v0 set wrcache=wb rdcache=nora iopolicy=direct",
         "SET CPID_SET_VD_PROPERTY | " + kVd0 + " WRITE_CACHE=" + id(TOKEN_WB) + " RC=" + id(TOKEN_RAN) +
             " IOPOLICY=" + id(TOKEN_DIO)},
        {"/c0/v0 set wrcache=wb wrcache=wt",
         "SET CPID_SET_VD_PROPERTY | " + kVd0 + " WRITE_CACHE=" + id(TOKEN_WB) + " WRITE_CACHE=" + id(TOKEN_WT)},
        {"/c0/vall set ds=maxnocache autobgi=off",
         "SET CPID_SET_VD_PROPERTY | " + kVdAll + " DS=" + id(TOKEN_MAX_NOCACH) + " AUTOBGI=" + id(TOKEN_OFF)},
        {"/c0/v0 set pdcache=default accesspolicy=blocked hidden=on",
         "SET CPID_SET_VD_PROPERTY | " + kVd0 + " PDCACHE=" + id(TOKEN_DEFAULT) + " ACCPOLICY=" + id(TOKEN_ACCESS_BLK) +
             " HIDE=" + id(TOKEN_ON)},
        {"/c0/v0 set name=a,b", "SET CPID_SET_VD_PROPERTY | " + kVd0 + " NAME=a NAME=b"},
        {"/c0/v0 set cbsize=1 cbmode=2", "SET CPID_SET_VD_PROPERTY | " + kVd0 + " CACHEBYPASSSIZE=1 CACHEBYPASSMODE=2"},
        {"/c0/v0 set pi=off emulationtype=2 hostaccess=sharedaccess",
         "SET CPID_SET_VD_PROPERTY | " + kVd0 + " PI=" + id(TOKEN_OFF) +
             " EMULATION_TYPE=2 HOSTACCESS=" + id(TOKEN_SHARED)},
        // Mapping and the consistent flag name processors of their own.
        {"/c0/v0 set vfmap vf=2 access=ro wrcache=wb",
         "SET CPID_LD_VFMAP | " + kVd0 + " ACCESS=" + id(TOKEN_ACCESS_RO) + " VF=2 WRITE_CACHE=" + id(TOKEN_WB)},
        {"/c0/v0 set vfmap pf access=hidden", "SET CPID_LD_VFMAP | " + kVd0 + " ACCESS=" + id(TOKEN_HIDE) + " PF=pf"},
        {"/c0/v0 set consistent=on force",
         "SET CPID_SET_CONSIST_VD_PROPERTY | " + kVd0 + " CONSISTENT=" + id(TOKEN_ON) + " FORCE="},
        {"/c0/v0 set consistent=on wrcache=wb",
         "SET CPID_SET_CONSIST_VD_PROPERTY | " + kVd0 + " CONSISTENT=" + id(TOKEN_ON) + " WRITE_CACHE=" + id(TOKEN_WB)},
    });
    // A bare "set" is incomplete, "pi" takes just off here and "consistent" just on. The cache
    // bypass size and mode form a pair in fixed order: the size alone is unfinished, and the mode
    // cannot come first.
    expectRejected({
        {"/c0/v0 set", "syntax error, unexpected $end", ""},
        {"/c0/v0 set pi=on", "syntax error, unexpected TOKEN_ON, expecting TOKEN_OFF", ""},
        {"/c0/v0 set consistent=off", "syntax error, unexpected TOKEN_OFF, expecting TOKEN_ON", ""},
        {"/c0/v0 set cbsize=1", "syntax error, unexpected $end, expecting TOKEN_CACHEBYPASSMODE", ""},
        {"/c0/v0 set cbmode=2 cbsize=1", "syntax error, unexpected TOKEN_CACHEBYPASSMODE", ""},
    });
}

// For "dall" the 705 is dumped after the property, while a numbered group comes before it. Code
// that reads the options in order meets the two forms differently.
TEST(GrammarDgSet, OnePropertyThenTheAllMarker) {
    // "transport=on" is the one property here that takes further settings, and those are dumped
    // before TRANSPORT itself.
    expectAccepted({
        {"/c0/d0 set transport=on sdhsp=on edhsp=off",
         "SET CPID_SET_DG_PROPERTY | OBJ_CONTROLLER=0 OBJ_DG=0 SHARED_DHSP=" + id(TOKEN_ON) +
             " EXCLUSIVE_DHSP=" + id(TOKEN_OFF) + " TRANSPORT=" + id(TOKEN_ON)},
        {"/c0/dall set hidden=off",
         "SET CPID_SET_DG_PROPERTY | OBJ_CONTROLLER=0 HIDE=" + id(TOKEN_OFF) + " OBJ_DG=705"},
        {"/c0/d1 set security=on", "SET CPID_SET_DG_PROPERTY | OBJ_CONTROLLER=0 OBJ_DG=1 SECURITY=" + id(TOKEN_ON)},
    });
    // Unlike virtual drive properties, group properties cannot be chained, so a second one after
    // "hidden=on" is an error. The hot spare settings need "transport=on"; after "transport=off"
    // the line must end.
    expectRejected({
        {"/c0/d0 set hidden=on security=on", "syntax error, unexpected TOKEN_SECURITY, expecting $end", ""},
        {"/c0/d0 set transport=off edhsp=on", "syntax error, unexpected TOKEN_EXCLUSIVE_DHSP, expecting $end", ""},
    });
}

// The position of the operation word in the dump varies: INIT and CC come before their flags,
// MIGRATE comes after its arguments and flags, and ERASE stands between the pattern and FORCE.
TEST(GrammarVdOps, StartStopPauseResume) {
    // "r1" and "type=raid5" both end up as a bare RAID_TYPE number. Two separate "drives=" options
    // give DG=1 twice, not DG=2, because the count restarts with the second. An erase without a
    // mode is dumped as SIMPLE, and "pause" maps to the SUSPEND processor.
    expectAccepted({
        {"/c0/v0 start init full force", "START CPID_START_VD_OPERATION | " + kVd0 + " INIT= FULL= FORCE="},
        {"/c0/v0 start cc force", "START CPID_START_VD_OPERATION | " + kVd0 + " CC= FORCE="},
        {"/c0/v0 start migrate r1", "START CPID_START_VD_OPERATION | " + kVd0 + " RAID_TYPE=1 MIGRATE="},
        {"/c0/v0 start migrate type=raid5 option=remove drives=252:4 drives=252:5 force",
         "START CPID_START_VD_OPERATION | " + kVd0 +
             " RAID_TYPE=5 OBJ_PD=4 OBJ_ENCLOSURE=252 DG=1 OBJ_PD=5 OBJ_ENCLOSURE=252 DG=1 OPTION=remove REMOVE= "
             "FORCE= MIGRATE="},
        {"/c0/v0 start erase", "START CPID_START_VD_OPERATION | " + kVd0 + " SIMPLE= ERASE="},
        {"/c0/v0 start erase normal patterna=1 force",
         "START CPID_START_VD_OPERATION | " + kVd0 + " NORMAL= ERASEPATTERN_A=1 ERASE= FORCE="},
        {"/c0/v0 stop bgi", "STOP CPID_STOP_VD_OPERATION | " + kVd0 + " BGI="},
        {"/c0/v0 pause cc", "PAUSE CPID_SUSPEND_VD_OPERATION | " + kVd0 + " CC="},
        {"/c0/vall resume cc", "RESUME CPID_RESUME_VD_OPERATION | " + kVdAll + " CC="},
    });
    // The operations differ by verb: bgi can be stopped but not started, migrate started but not
    // stopped, and pause takes cc or bgi. "full" has to precede "force". The bare "start" row also
    // expects the command as built so far, since verb, processor and object are known before the
    // line breaks off.
    expectRejected({
        {"/c0/v0 start",
         "syntax error, unexpected $end, expecting TOKEN_CC or TOKEN_INIT or TOKEN_MIGRATE or TOKEN_ERASE",
         "START CPID_START_VD_OPERATION | " + kVd0},
        {"/c0/v0 start init force full", "syntax error, unexpected TOKEN_FULL, expecting $end", ""},
        {"/c0/v0 start bgi",
         "syntax error, unexpected TOKEN_BGI, expecting TOKEN_CC or TOKEN_INIT or TOKEN_MIGRATE or TOKEN_ERASE", ""},
        {"/c0/v0 stop migrate",
         "syntax error, unexpected TOKEN_MIGRATE, expecting TOKEN_CC or TOKEN_INIT or TOKEN_BGI or TOKEN_ERASE", ""},
        {"/c0/v0 pause init", "syntax error, unexpected TOKEN_INIT, expecting TOKEN_CC or TOKEN_BGI", ""},
    });
}

// The leading parts have a fixed order: RAID type, size, name, then drives. Flags such as wb keep
// the typed word as their value, whereas options with "=" such as "pdcache=off" carry a token id.
TEST(GrammarAddVd, PositionalPartsThenOptions) {
    // Shared start of the expected dumps; the rows add what follows the controller.
    const std::string add = "ADD CPID_ADD_VD | OBJ_CONTROLLER=0";
    // Sizes are dumped in units of 512 bytes: 10gb is 10 * 1024 * 1024 * 2 = 20971520, and a list
    // such as "10gb,20gb" gives one SIZE per entry. Spare drives end in HOTSPARE=1 where array
    // drives end in a DG count. Both wb and wt may appear together; the grammar does not treat
    // them as a conflict. A "cc" before the RAID type is dumped as TIERVANE, not as CC.
    expectAccepted({
        {"/c0 add vd each r0", add + " EACH=each RAID_TYPE=0"},
        {"/c0 add vd r1 size=10gb,20gb drives=252:0-1", add + " RAID_TYPE=1 SIZE=20971520 SIZE=41943040 " + kPair01},
        {"/c0 add vd r10 drives=252:0-1 drives=252:2-3 pdperarray=2 spares=252:4 wb wt",
         add + " RAID_TYPE=10 " + kPair01 +
             " OBJ_PD=2 OBJ_ENCLOSURE=252 OBJ_PD=3 OBJ_ENCLOSURE=252 DG=2 PD_PER_ARRAY=2 OBJ_PD=4 OBJ_ENCLOSURE=252 "
             "HOTSPARE=1 WB=wb WT=wt"},
        {"/c0 add vd r1 drives=252:0-1 cbsize=1 cbmode=2",
         add + " RAID_TYPE=1 " + kPair01 + " CACHEBYPASSSIZE=1 CACHEBYPASSMODE=2"},
        {"/c0 add vd r1 drives=252:0-1 pdcache=off emulationtype=1 ds=max pi exclusiveaccess direct aftervd=3 force",
         add + " RAID_TYPE=1 " + kPair01 + " PDCACHE=" + id(TOKEN_OFF) + " EMULATION_TYPE=1 DS=" + id(TOKEN_MAX) +
             " PI=pi NONSHARED=exclusiveaccess DIO=direct AFTERLD=3 FORCE=force"},
        {"/c0 add vd type=raid5 size=100gb name=data drives=252:0-3 wb ra strip=64",
         add + " RAID_TYPE=5 SIZE=209715200 NAME=data OBJ_PD=0 OBJ_ENCLOSURE=252 OBJ_PD=1 OBJ_ENCLOSURE=252 OBJ_PD=2 "
               "OBJ_ENCLOSURE=252 OBJ_PD=3 OBJ_ENCLOSURE=252 DG=4 WB=wb RA=ra STRPSZ=64"},
        {"/c0 add vd cc r1 drives=252:0-1", add + " TIERVANE=cc RAID_TYPE=1 " + kPair01},
        {"/c0 add vd tiervane r1 drives=252:8-9 wb assignvd=0,1",
         add + " TIERVANE=tiervane RAID_TYPE=1 OBJ_PD=8 OBJ_ENCLOSURE=252 OBJ_PD=9 OBJ_ENCLOSURE=252 DG=2 WB=wb "
               "OBJ_VD=0 OBJ_VD=1 ASSIGNVD=assignvd"},
        // The step starts a fresh count, which "drives=all" leaves alone.
        {"/c0 add vd r1 drives=all", add + " RAID_TYPE=1 OBJ_PD=705 DG=0"},
    });
    // The plain form requires drives, though "each r0" is accepted without them above. Size must
    // come before both name and drives. The variants accept different options: "each" has no
    // aftervd, the cc form has no awb, and in the cc form wb must stand before assignvd.
    expectRejected({
        {"/c0 add vd r1", "syntax error, unexpected $end, expecting TOKEN_DRIVES", ""},
        {"/c0 add vd r1 drives=252:0-1 size=10gb", "syntax error, unexpected TOKEN_SIZE, expecting $end", ""},
        {"/c0 add vd r1 name=a size=10gb drives=252:0-1", "syntax error, unexpected TOKEN_SIZE, expecting TOKEN_DRIVES",
         ""},
        {"/c0 add vd each r0 drives=252:0 aftervd=1", "syntax error, unexpected TOKEN_AFTERLD, expecting $end", ""},
        {"/c0 add vd r1 drives=252:0-1 cbmode=2 cbsize=1",
         "syntax error, unexpected TOKEN_CACHEBYPASSMODE, expecting $end", ""},
        {"/c0 add vd cc r1 drives=252:0-1 awb", "syntax error, unexpected TOKEN_AWB, expecting $end", ""},
        {"/c0 add vd cc r1 drives=252:0-1 assignvd=0 wb", "syntax error, unexpected TOKEN_WB, expecting $end", ""},
    });
}

// "del" and "delete" give the same DEL command on a virtual drive, but "delete config" on the
// controller keeps DELETE while sharing the processor CPID_DEL_VD. The CONFIG option is what marks
// the wider deletion.
TEST(GrammarDeleteExpand, DeleteOptionsConfigClearAndExpansion) {
    // "force" and "discardcache" may come in either order, and the dump keeps the typed one. For
    // an expansion EXPANDARRAY is dumped before SIZE although it is typed last. Fractions are
    // converted before the result becomes whole: 1.5gb is 1.5 * 2097152 = 3145728.
    expectAccepted({
        {"/c0/v0 delete", "DEL CPID_DEL_VD | " + kVd0},
        {"/c0/v0 del tiervane", "DEL CPID_DEL_VD | " + kVd0 + " TIERVANE=tiervane"},
        {"/c0/v0 del force discardcache", "DEL CPID_DEL_VD | " + kVd0 + " FORCE=force DISCARDCACHE=discardcache"},
        {"/c0/v0 del discardcache force", "DEL CPID_DEL_VD | " + kVd0 + " DISCARDCACHE=discardcache FORCE=force"},
        {"/c0/vall del discardcache", "DEL CPID_DEL_VD | " + kVdAll + " DISCARDCACHE=discardcache"},
        {"/c0 delete config", "DELETE CPID_DEL_VD | OBJ_CONTROLLER=0 CONFIG="},
        {"/c0 delete config force", "DELETE CPID_DEL_VD | OBJ_CONTROLLER=0 FORCE=force CONFIG="},
        {"/c0/v0 expand size=100gb expandarray",
         "ADD CPID_VD_EXPANSION | " + kVd0 + " EXPANDARRAY=" + id(TOKEN_EXPANDARRAY) + " SIZE=209715200"},
        {"/c0/v0 expand size=remaining", "ADD CPID_VD_EXPANSION | " + kVd0 + " SIZE=REMAINING"},
        {"/c0/vall expand size=1.5gb", "ADD CPID_VD_EXPANSION | " + kVdAll + " SIZE=3145728"},
    });
    // Accepting both orders of the delete flags does not mean accepting a repeat, so "force force"
    // fails. "config" can be cleared with "delete" but not with "del". An expansion takes
    // "remaining" for the size, and "all" is no substitute for it.
    expectRejected({
        {"/c0/v0 del cc force", "syntax error, unexpected TOKEN_FORCE, expecting $end", ""},
        {"/c0/v0 del force force", "syntax error, unexpected TOKEN_FORCE, expecting $end", ""},
        {"/c0 del config", "syntax error, unexpected TOKEN_DEL", ""},
        {"/c0/v0 expand size=all",
         "syntax error, unexpected TOKEN_ALL, expecting TOKEN_NUMBER or TOKEN_DEC_NUMBER or TOKEN_REMAINING", ""},
    });
}

// "cc" changes meaning with the object: on a virtual drive "show cc" gives the CC option, on a
// drive group it gives TIERVANE=cc.
TEST(GrammarDriveGroups, ShowFreeSpaceAndMirrors) {
    // "show all all" is legal and leaves two ALL options, so whoever reads them must expect a
    // duplicate. For the mirror commands "dall" is dumped before the source, unlike the group
    // properties above, where 705 comes last.
    expectAccepted({
        {"/c0/d0 show", "SHOW CPID_SHOW_DG | OBJ_CONTROLLER=0 OBJ_DG=0"},
        {"/c0/dall show", "SHOW CPID_SHOW_DG | OBJ_CONTROLLER=0 OBJ_DG=705"},
        {"/c0/d0,1 show", "SHOW CPID_SHOW_DG | OBJ_CONTROLLER=0 OBJ_DG=0 OBJ_DG=1"},
        {"/c0/d0 show all all",
         "SHOW CPID_SHOW_DG | OBJ_CONTROLLER=0 OBJ_DG=0 ALL=" + id(TOKEN_ALL) + " ALL=" + id(TOKEN_ALL)},
        {"/c0/d0 show cc mirror",
         "SHOW CPID_SHOW_DG | OBJ_CONTROLLER=0 OBJ_DG=0 TIERVANE=cc MIRROR=" + id(TOKEN_MIRROR)},
        {"/c0 show freespace", "SHOW CPID_SHOW_FREESPACE | OBJ_CONTROLLER=0"},
        // After "mirror" the source is a number, not a path.
        {"/c0/d1 add mirror src=0 force", "ADD CPID_DG_MIRROR | OBJ_CONTROLLER=0 OBJ_DG=1 SOURCE_PATH=0 FORCE="},
        {"/c0/dall add mirror src=2", "ADD CPID_DG_MIRROR | OBJ_CONTROLLER=0 OBJ_DG=705 SOURCE_PATH=2"},
        {"/c0/dall split mirror", "SPLIT CPID_DG_MIRROR | OBJ_CONTROLLER=0 OBJ_DG=705"},
    });
    // A mirror needs its source when added. "force" is taken when adding but not when splitting,
    // and "show freespace" takes no "all".
    expectRejected({
        {"/c0 show freespace all", "syntax error, unexpected TOKEN_ALL, expecting $end", ""},
        {"/c0/d0 add mirror", "syntax error, unexpected $end, expecting TOKEN_SOURCE_PATH", ""},
        {"/c0/d0 split mirror force", "syntax error, unexpected TOKEN_FORCE, expecting $end", ""},
    });
}

// The action is both the verb and an option holding the word as typed, so "delete" appears as verb
// DEL with DEL=delete.
TEST(GrammarForeign, ActionWordRepeatedAsOption) {
    // Object part for "fall", shared by the rows below; rows that name a numbered configuration
    // spell out their own.
    const std::string fall = "OBJ_CONTROLLER=0 OBJ_FOREIGN=705";
    // The action option follows the key and the preview flag even though it is typed before them,
    // while ALL comes after it: "show all securitykey=k" gives KEY, SHOW, ALL.
    expectAccepted({
        {"/c0/fall show", "SHOW CPID_FOREIGN | " + fall + " SHOW=show"},
        {"/c0/fall show all securitykey=k", "SHOW CPID_FOREIGN | " + fall + " KEY=k SHOW=show ALL=all"},
        {"/c0/fall import preview securitykey=abc",
         "IMPORT CPID_FOREIGN | " + fall + " PREVIEW=preview KEY=abc IMPORT=import"},
        {"/c0/f0 delete", "DEL CPID_FOREIGN | OBJ_CONTROLLER=0 OBJ_FOREIGN=0 DEL=delete"},
        {"/c0/f0,1 show", "SHOW CPID_FOREIGN | OBJ_CONTROLLER=0 OBJ_FOREIGN=0 OBJ_FOREIGN=1 SHOW=show"},
    });
    // The action must directly follow the object, so a key in front of "show" is refused. "all"
    // belongs to show and not to import. Number 256 is rejected by the range check, not by the
    // syntax.
    expectRejected({
        {"/c0/fall", "syntax error, unexpected $end, expecting TOKEN_SHOW or TOKEN_DELETE or TOKEN_DEL or TOKEN_IMPORT",
         ""},
        {"/c0/fall import all", "syntax error, unexpected TOKEN_ALL, expecting $end", ""},
        {"/c0/fall securitykey=k show",
         "syntax error, unexpected TOKEN_SECURITYKEY, expecting TOKEN_SHOW or TOKEN_DELETE or TOKEN_DEL or "
         "TOKEN_IMPORT",
         ""},
        {"/c0/f256 show", "Invalid object range or count ", ""},
    });
}

// OBJ_EPD carries the JBOD number and OBJ_JBOD=1 is a constant marker, which "jbod2" makes
// visible: it gives OBJ_EPD=2 OBJ_JBOD=1. Several commands share processors with virtual drives,
// and the marker tells the two apart.
TEST(GrammarJbod, MarkerAndPersonality) {
    const std::string jbod1 = "OBJ_CONTROLLER=0 OBJ_EPD=1 OBJ_JBOD=1";
    // With "jbodall" the marker comes before the object, the reverse of a numbered JBOD, so the
    // two prefixes cannot be built from one pattern.
    const std::string jbodAll = "OBJ_CONTROLLER=0 OBJ_JBOD=1 OBJ_EPD=705";
    // "add jbod" has no number, so OBJ_EPD holds the word itself. In "jbod1 del force" FORCE falls
    // between object and marker, hence the dump written out in full. "personality=ehba" sets a
    // controller property, while "personality behavior" goes to CPID_SET_PERSONALITY; there a bare
    // "behavior" adds no BEHAVIOR option, and one with a value is dumped last.
    expectAccepted({
        {"/c0 add jbod", "ADD CPID_ADD_VD | OBJ_CONTROLLER=0 OBJ_JBOD=1 OBJ_EPD=jbod"},
        {"/c0 add jbod drives=252:0-1", "ADD CPID_ADD_VD | OBJ_CONTROLLER=0 OBJ_JBOD=1 OBJ_EPD=jbod " + kPair01},
        {"/c0/jbod1 show", "SHOW CPID_SHOW_EPD_INFO | " + jbod1},
        {"/c0/jbod1 show init", "SHOW CPID_SHOW_VD_INFO | " + jbod1 + " INIT="},
        {"/c0/jbodall show all", "SHOW CPID_SHOW_EPD_INFO | " + jbodAll + " ALL="},
        {"/c0/jbod1 set unmap=on bootdrive=off",
         "SET CPID_SET_VD_PROPERTY | " + jbod1 + " UNMAP=" + id(TOKEN_ON) + " BOOTDRIVE=" + id(TOKEN_OFF)},
        {"/c0/jbod2 start erase simple force",
         "START CPID_START_VD_OPERATION | OBJ_CONTROLLER=0 OBJ_EPD=2 OBJ_JBOD=1 SIMPLE= ERASE= FORCE="},
        {"/c0/jbodall stop init", "STOP CPID_STOP_VD_OPERATION | " + jbodAll + " INIT="},
        {"/c0/jbodall del force", "DEL CPID_DEL_VD | " + jbodAll + " FORCE=force"},
        {"/c0/jbod1 del force", "DEL CPID_DEL_VD | OBJ_CONTROLLER=0 OBJ_EPD=1 FORCE=force OBJ_JBOD=1"},
        {"/c0 set personality=ehba", "SET CPID_SET_CTRL_PROPS | OBJ_CONTROLLER=0 PERSONALITY=ehba"},
        {"/c0 set personality behavior=none", "SET CPID_SET_PERSONALITY | OBJ_CONTROLLER=0 BEHAVIOR=none"},
        {"/c0 set personality behavior multipath=off", "SET CPID_SET_PERSONALITY | OBJ_CONTROLLER=0 MULTIPATH=off"},
        {"/c0 set personality behavior=jbod multipath=on immediate",
         "SET CPID_SET_PERSONALITY | OBJ_CONTROLLER=0 MULTIPATH=on IMMEDIATE= BEHAVIOR=jbod"},
    });
    // Naming the same JBOD twice is well-formed input refused with a message of its own. JBODs
    // take just unmap and bootdrive as properties and cannot start cc. "behavior" needs a value or
    // a multipath setting after it, and "immediate" is refused directly after "behavior=jbod" but
    // accepted after multipath.
    expectRejected({
        {"/c0/jbod1,1 show", "Duplicate objects not accepted ", ""},
        {"/c0/jbod1 set wrcache=wb",
         "syntax error, unexpected TOKEN_WRITE_CACHE, expecting TOKEN_UNMAP or TOKEN_BOOTDRIVE", ""},
        {"/c0/jbod1 start cc", "syntax error, unexpected TOKEN_CC, expecting TOKEN_INIT or TOKEN_ERASE", ""},
        {"/c0 set personality behavior", "syntax error, unexpected $end", ""},
        {"/c0 set personality behavior=jbod immediate", "syntax error, unexpected TOKEN_IMMEDIATE, expecting $end", ""},
    });
}
