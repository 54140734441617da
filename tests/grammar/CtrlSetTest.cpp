// Controller set lines: single values, scheduling, power saving, IT settings, BIOS and compound settings.
#include <gtest/gtest.h>

#include "command/TokenIds.h"
#include "grammar/GrammarCase.h"

namespace {
const std::string kSet = "SET CPID_SET_CTRL_PROPS | OBJ_CONTROLLER=0";
const std::string kItSet = "SET CPID_IT_SET_CTRL_PROPS | OBJ_CONTROLLER=0";
}  // namespace

TEST(GrammarCtrlSet, AssignmentsInTypedOrderWithWordsAsTyped) {
    expectAccepted({
        {"/c0 set rebuildrate=30 bgirate=20 ccrate=10", kSet + " REBUILDRATE=30 BGIRATE=20 CCRATE=10"},
        {"/c0 set migraterate=30", kSet + " RECONRATE=30"},
        {"/c0 set ncq=OFF failPdOnSmartError=on", kSet + " MNCQ=OFF SMARTERROR=on"},
        {"/c0 set jbod=off force", kSet + " JBOD=off FORCE="},
        {"/c0 set jbod=on rebuildrate=30", kSet + " JBOD=on REBUILDRATE=30"},
        {"/c0 set ldlimit=maximum", kSet + " LDRESTRICT=maximum"},
        {"/c0 set ldlimit=MAX", kSet + " LDRESTRICT=MAX"},
        {"/c0 set smartpollinterval=-1", kSet + " SMARTPOLLINTERVAL=-1"},
        {"/c0 set spindownhsp=dsbl", kSet + " SPINDOWNHSP=dsbl"},
        {"/c0 set alarm=silence jbodwritecache=default", kSet + " CTRL_ALARM=silence JBODWRITECACHE=default"},
        {"/c0 set maintenance mode=nodevices", kSet + " MAINTENANCE=nodevices"},
        {"/c0 set alarm=on j", kSet + " CTRL_ALARM=on"},
    });
    expectRejected({
        {"/c0 set maintenance=normal", "syntax error, unexpected TOKEN_EQUAL, expecting TOKEN_MODE", kSet},
        // Verb and processor id are recorded before the missing value is noticed.
        {"/c0 set rebuildrate", "syntax error, unexpected $end, expecting TOKEN_EQUAL", kSet},
        {"/c0 set rebuildrate=fast", "syntax error, unexpected TOKEN_UNKNOWN, expecting TOKEN_NUMBER", ""},
        // Scheduling is a command of its own.
        {"/c0 set rebuildrate=30 patrolread=off", "syntax error, unexpected TOKEN_PATROLREAD, expecting $end", ""},
        {"/c0 set patrolread=off rebuildrate=30", "syntax error, unexpected TOKEN_REBUILDRATE, expecting $end", ""},
    });
}

TEST(GrammarCtrlSet, AutoConfigurationValues) {
    expectAccepted({
        {"/c0 set autopdcache=off", kSet + " OFF= AUTOPDCACHE="},
        {"/c0 set autoconfig=r0", kSet + " NONSSCR= AUTOCONFIG="},
        {"/c0 set autoconfig=r00", kSet + " NONSSCR= AUTOCONFIG="},
        {"/c0 set autopdcache=wbr0", kSet + " WBR= AUTOPDCACHE="},
        {"/c0 set autoconfig=0", kSet + " AUTOCONFIG="},
        {"/c0 set autoconfig=jbod", kSet + " TAG_JBOD= AUTOCONFIG="},
        {"/c0 set autoconfig=none", kSet + " NONE= AUTOCONFIG="},
        {"/c0 set autoconfig=r0 immediate usecurrent", kSet + " NONSSCR= IMMEDIATE= USECURRENT= AUTOCONFIG="},
        {"/c0 set autoconfig=jbod usecurrent", kSet + " TAG_JBOD= USECURRENT= AUTOCONFIG="},
        {"/c0 set autoconfig=r0 sesmgmt=off", kSet + " NONSSCR= SESMGMT=off AUTOCONFIG="},
        {"/c0 set autoconfig multipath=on lowlatency=low", kSet + " MULTIPATH=on LOW_LATENCY=low AUTOCONFIG="},
    });
    expectRejected({
        // The check runs once the number is read; the type option is already there.
        {"/c0 set autoconfig=r1", "Invalid type", kSet + " NONSSCR="},
        {"/c0 set autopdcache=wbr5", "Invalid type", kSet + " WBR="},
        {"/c0 set autoconfig=jbod immediate", "syntax error, unexpected TOKEN_IMMEDIATE, expecting $end", ""},
    });
}

TEST(GrammarCtrlSet, PatrolReadAndConsistencyCheckEndWithTheirHead) {
    expectAccepted({
        {"/c0 set patrolread=on mode=auto", kSet + " MODE=auto PATROLREAD="},
        {"/c0 set pr mode=auto", kSet + " MODE=auto PATROLREAD="},
        {"/c0 set patrolread=off", kSet + " PATROLREAD=off"},
        {"/c0 set cc=off", kSet + " MODE=off CC="},
        // Numbers keep their leading zeros.
        {"/c0 set consistencycheck=conc starttime=2024/01/15 10 excludevd=1",
         kSet + " MODE=conc STARTTIME=2024 STARTTIME=01 STARTTIME=15 STARTTIME=10 OBJ_VD=1 EXCLUDE_VD=excludevd CC="},
        {"/c0 set cc excludevd=none", kSet + " EXCLUDE_VD=none CC="},
        {"/c0 set pr uncfgareas=off includessds=onlymixed maxconcurrentpd=4 delay=168",
         kSet + " UNCFGAREAS=off INCLUDESSDS=onlymixed MAXCONCURRENT_PD=4 DELAY=168 PATROLREAD="},
        {"/c0 set cc=seq =conc", kSet + " MODE=seq MODE=conc CC="},
    });
    expectRejected({
        {"/c0 set patrolread=on", "syntax error, unexpected $end, expecting TOKEN_MODE", ""},
        {"/c0 set patrolread=off mode=auto", "syntax error, unexpected TOKEN_MODE, expecting $end", ""},
        {"/c0 set cc maxconcurrentpd=4",
         "syntax error, unexpected TOKEN_MAXCONCURRENT_PD, expecting TOKEN_EQUAL or TOKEN_STARTTIME or "
         "TOKEN_EXCLUDE_VD or TOKEN_DELAY",
         ""},
        {"/c0 set pr", "syntax error, unexpected $end", ""},
        {"/c0 set cc excludevd=256", "Invalid object range or count ", ""},
    });
}

TEST(GrammarCtrlSet, PowerSavingAppendsItsSwitchFirst) {
    expectAccepted({
        {"/c0 set ds=on type=1 spindowntime=30", kSet + " DS=on RAID_TYPE=1 SPINDOWNTIME=30"},
        {"/c0 set ds=on type=3 defaultldtype=maxnocache disableldps=22:00 interval=6",
         kSet + " DS=on RAID_TYPE=3 DEFAULTLDPSPOLICY=maxnocache DISABLELDPS=22 DISABLELDPS=00 INTERVAL=6"},
        {"/c0 set ds=on type=3 defaultldpspolicy=maximum", kSet + " DS=on RAID_TYPE=3 DEFAULTLDPSPOLICY=maximum"},
        {"/c0 set ds=off type=4", kSet + " DS=off RAID_TYPE=4"},
        {"/c0 set dimmerswitch spindowntime=30 spindowntime=40",
         kSet + " DS=dimmerswitch SPINDOWNTIME=30 SPINDOWNTIME=40"},
        {"/c0 set ds spinupencdrvcnt=2 spinupencdelay=20", kSet + " DS=ds SPINUPENCDRVCNT=2 SPINUPENCDELAY=20"},
        {"/c0 set ds=on type=2 rebuildrate=30", kSet + " DS=on RAID_TYPE=2 REBUILDRATE=30"},
    });
    expectRejected({
        {"/c0 set ds=on type=3 spindowntime=30 defaultldpspolicy=max",
         "syntax error, unexpected TOKEN_DEFAULTLDPSPOLICY, expecting $end", ""},
        {"/c0 set ds=off type=1 spindowntime=30", "syntax error, unexpected TOKEN_SPINDOWNTIME, expecting $end", ""},
        {"/c0 set ds type=1",
         "syntax error, unexpected TOKEN_RAID_TYPE, expecting TOKEN_SPINDOWNTIME or TOKEN_SPINUPENCDELAY or "
         "TOKEN_DISABLELDPS or TOKEN_SPINUPENCDRVCNT",
         ""},
        {"/c0 set ds=on", "syntax error, unexpected $end, expecting TOKEN_RAID_TYPE", kSet + " DS=on"},
        {"/c0 set ds disableldps=22:00", "syntax error, unexpected $end, expecting TOKEN_INTERVAL", ""},
    });
}

TEST(GrammarCtrlSet, ItFamilySettingsOnePerCommand) {
    std::string on = id(TOKEN_ON), off = id(TOKEN_OFF);
    expectAccepted({
        {"/c0 set htbparams maxsize=1024 minsize=128 decrementsize=16",
         kItSet + " HTB=" + on + " HTB_MAX=1024 HTB_MIN=128 HTB_DEC_SIZE=16"},
        {"/c0 set htbparams=on maxsize=1024 minsize=128 decrementsize=16",
         kItSet + " HTB=" + on + " HTB_MAX=1024 HTB_MIN=128 HTB_DEC_SIZE=16"},
        {"/c0 set htbparams=off", kItSet + " HTB=" + off},
        {"/c0 set assemblynumber=ab12", kItSet + " ASSEMBLYNUMBER=ab12"},
        // Digits, dashes and commas stay one text; nothing is cut to a field length here.
        {"/c0 set tracernumber=1234-5,6", kItSet + " TRACERNUMBER=1234-5,6"},
        {"/c0 set assemblynumber=ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789",
         kItSet + " ASSEMBLYNUMBER=ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789"},
    });
    expectRejected({
        {"/c0 set htbparams=off maxsize=1024 minsize=128 decrementsize=16",
         "syntax error, unexpected TOKEN_HTB_MAX, expecting $end", ""},
        {"/c0 set htbparams minsize=128 maxsize=1024 decrementsize=16",
         "syntax error, unexpected TOKEN_HTB_MIN, expecting TOKEN_EQUAL or TOKEN_HTB_MAX", ""},
        {"/c0 set assemblynumber=ab12 tracernumber=x9", "syntax error, unexpected TOKEN_TRACERNUMBER, expecting $end",
         ""},
    });
}

TEST(GrammarCtrlSet, BiosModesTravelAsTokenIds) {
    expectAccepted({
        {"/c0 set bios state=on mode=soe abs=on", kSet + " BIOSMODE=" + id(TOKEN_STOPONERROR) + " ABS=on BIOS=on"},
        {"/c0 set bios abs=off mode=be", kSet + " ABS=off BIOSMODE=" + id(TOKEN_BYPASSERROR)},
        {"/c0 set bios mode=pe", kSet + " BIOSMODE=" + id(TOKEN_BYPASSERROR)},
        {"/c0 set bios mode=hcoe", kSet + " BIOSMODE=" + id(TOKEN_HEADLESSCONTINUEONERROR)},
        {"/c0 set bios mode=sme", kSet + " BIOSMODE=" + id(TOKEN_HEADLESSAFEMODE)},
        {"/c0 set bios state=on deviceexposure=2", kSet + " DEVICEEXPOSURE=2 BIOS=on"},
        {"/c0 set bios state=off", kSet + " BIOS=off"},
        // Right after "set" the same words are switches of their own.
        {"/c0 set soe=off", kSet + " STOPONERROR=off"},
        {"/c0 set ie=on hsm=off", kSet + " HEADLESSCONTINUEONERROR=on HEADLESSAFEMODE=off"},
    });
    expectRejected({
        {"/c0 set bios state=on mode=soe abs=on deviceexposure=3",
         "syntax error, unexpected TOKEN_DEVICEEXPOSURE, expecting $end", ""},
        {"/c0 set bios mode=soe mode=be", "syntax error, unexpected TOKEN_MODE, expecting $end", ""},
        {"/c0 set bios",
         "syntax error, unexpected $end, expecting TOKEN_ABS or TOKEN_MODE or TOKEN_STATE or TOKEN_DEVICEEXPOSURE", ""},
    });
}

TEST(GrammarCtrlSet, CompoundSettingsKeepTheReceiversOrder) {
    expectAccepted({
        {"/c0 set perfmode=1 maxflushlines=10 numiostoorder=5", kSet + " MAXFLUSHLINES=10 NUMIOSTOORDER=5 PERFMODE=1"},
        {"/c0 set perfmode maxpdlatencyms=20 maxflushlines=4",
         kSet + " MAXPDLATENCYMS=20 MAXFLUSHLINES=4 PERFMODE=perfmode"},
        {"/c0 set perfmode=0", kSet + " PERFMODE=0"},
        // The copyback type directly follows the copyback switch.
        {"/c0 set copyback=on type=smartssd", kSet + " COPYBACK=on RAID_TYPE=smartssd"},
        {"/c0 set copyback=on type=all rebuildrate=30", kSet + " COPYBACK=on RAID_TYPE=all REBUILDRATE=30"},
        {"/c0 set time=20240115 10:30:00", kSet + " TIME=20240115 TIME=10 TIME=30 TIME=00"},
        {"/c0 set time=systemtime", kSet + " TIME=systemtime"},
        {"/c0 set backplane mode=1 expose=on", kSet + " AUTOBACKPLANE=1 EXPOSE=on"},
        {"/c0 set backplane expose=off", kSet + " EXPOSE=off"},
        {"/c0 set pi import=on state=off", kSet + " IMPORT=on PI=off"},
        {"/c0 set pi state=on import=off", kSet + " PI=on IMPORT=off"},
        {"/c0 set eghs state=on smarter=on eug=off", kSet + " ENBL_SMARTER=on ENBL_UG=off ENBL_GHSP=on"},
        {"/c0 set eghs smarter=on", kSet + " ENBL_SMARTER=on"},
    });
    expectRejected({
        {"/c0 set perfmode=1 maxpdlatencyms=5 numiostoorder=2",
         "syntax error, unexpected TOKEN_NUMIOSTOORDER, expecting $end", ""},
        {"/c0 set copyback=off", "syntax error, unexpected $end, expecting TOKEN_RAID_TYPE", kSet + " COPYBACK=off"},
        {"/c0 set time=20240115 10:30", "syntax error, unexpected $end, expecting TOKEN_COLON", ""},
        {"/c0 set eghs", "syntax error, unexpected $end, expecting TOKEN_ENBL_UG or TOKEN_ENBL_SMARTER or TOKEN_STATE",
         ""},
    });
}

TEST(GrammarCtrlSet, SubSettingsBeforeTheirHeadOption) {
    expectAccepted({
        {"/c0 set pdfaileventoptions detectiontype=1 correctiveaction=2 errorthreshold=3",
         kSet + " DETECTION_TYPE=1 CORRECTIVE_ACTION=2 ERROR_THRESOLD=3 PDFAILEVENT_OPT="},
        {"/c0 set pdfaileventoptions detectiontype=1 detectiontype=2",
         kSet + " DETECTION_TYPE=1 DETECTION_TYPE=2 PDFAILEVENT_OPT="},
        // One name still yields the pair of connectors the receiver reads.
        {"/c0 set linkconfig conname=c0 configid=2",
         kSet + " CONNECTOR_NAME=c0 CONNECTOR_NAME=c0 LINK_CONFIG_ID=2 LINK_INFO="},
        {"/c0 set linkconfig conname=c0,c1 configid=2",
         kSet + " CONNECTOR_NAME=c0 CONNECTOR_NAME=c1 CONNECTOR_NAME=c0,c1 LINK_CONFIG_ID=2 LINK_INFO="},
        {"/c0 set linkconfig configid=2", kSet + " LINK_CONFIG_ID=2 LINK_INFO="},
        {"/c0 set debug type=2 option=3 level=ab", kSet + " OPTION=3 LEVEL=ab DEBUG= RAID_TYPE=2"},
        {"/c0 set debug reset all", kSet + " RESET= DEBUG="},
    });
    expectRejected({
        {"/c0 set pdfaileventoptions",
         "syntax error, unexpected $end, expecting TOKEN_DETECTION_TYPE or TOKEN_CORRECTIVE_ACTION or "
         "TOKEN_ERROR_THRESOLD",
         ""},
        {"/c0 set debug type=2 level=ab", "syntax error, unexpected TOKEN_LEVEL, expecting TOKEN_OPTION", ""},
    });
}
