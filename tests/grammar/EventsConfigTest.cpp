// Event log, logs, security keys, profiles and configuration-page lines.
#include <gtest/gtest.h>

#include "command/TokenIds.h"
#include "grammar/GrammarCase.h"

// Checks the commands and messages that event, log, key, profile and configuration-page lines
// produce. Rows go through expectAccepted or expectRejected, which parse the line and compare its
// text exactly, so the place of an option matters as much as its value. That place is often not
// the typed one: EVENTS= and DEVICETYPE= are typed early but stored last. The tests share no
// state, and a row can be added without touching the others.
TEST(GrammarEvents, OptionsComeBeforeTheEventsMarker) {
    // A filter keeps just its first word as text: "Warning,fatal" sets both class flags but ends
    // with FILTER=Warning, capital kept. type=latest=20 is split into LATEST=20 and then
    // RAID_TYPE=latest. vd=1,2 becomes two OBJ_VD options plus VD=vd, all ahead of the type typed
    // before them. "lastoneday lastseqnum=7" is stored the other way round.
    expectAccepted({
        {"/c0 show events", "SHOW CPID_CTRL_EVNT_INFO | OBJ_CONTROLLER=0 EVENTS="},
        // One flag per class, then the first class word as typed.
        {"/c0 show events filter=Warning,fatal",
         "SHOW CPID_CTRL_EVNT_INFO | OBJ_CONTROLLER=0 EVENT_WARNING= EVENT_FATAL= FILTER=Warning EVENTS="},
        {"/c0 show events type=sincereboot filter=warning,critical file=ev.txt",
         "SHOW CPID_CTRL_EVNT_INFO | OBJ_CONTROLLER=0 RAID_TYPE=sincereboot EVENT_WARNING= EVENT_CRITICAL= "
         "FILTER=warning FILEPATH=ev.txt EVENTS="},
        {"/c0 show events type=ccincon vd=1,2",
         "SHOW CPID_CTRL_EVNT_INFO | OBJ_CONTROLLER=0 OBJ_VD=1 OBJ_VD=2 VD=vd RAID_TYPE=ccincon EVENTS="},
        {"/c0 show events type=latest=20",
         "SHOW CPID_CTRL_EVNT_INFO | OBJ_CONTROLLER=0 LATEST=20 RAID_TYPE=latest EVENTS="},
        {"/c0 show eventloginfo", "SHOW CPID_CTRL_EVNT_INFO | OBJ_CONTROLLER=0 EVENTLOG_INFO="},
        {"/c0 show pdfailevents lastoneday lastseqnum=7",
         "SHOW CPID_CTRL_EVNT_INFO | OBJ_CONTROLLER=0 LASTSEQNUM=7 LASTONEDAY= PDFAILEVENTS="},
        {"/c0 show pdfailevents file=f.txt",
         "SHOW CPID_CTRL_EVNT_INFO | OBJ_CONTROLLER=0 FILEPATH=f.txt PDFAILEVENTS="},
        {"/c0 delete events", "DELETE CPID_CTRL_EVNT_INFO | OBJ_CONTROLLER=0 EVENTS="},
    });
    expectRejected({
        // Type before filter, both before the file.
        {"/c0 show events filter=warning type=sincereboot", "syntax error, unexpected TOKEN_RAID_TYPE, expecting $end",
         ""},
        {"/c0 show events file=e.txt type=sincereboot", "syntax error, unexpected TOKEN_RAID_TYPE, expecting $end", ""},
    });
}

// Deleting the terminal log or the NVRAM leaves no option beyond the controller, so verb and
// processor id carry the whole request.
TEST(GrammarLogs, TerminalLogDebugQueueAndNvram) {
    // Without a type, show termlog fills in RAID_TYPE=contents by itself. A typed type replaces
    // that default and keeps its capitals, as Config does.
    expectAccepted({
        {"/c0 show termlog", "SHOW CPID_CTRL_TRMLOG | OBJ_CONTROLLER=0 RAID_TYPE=contents"},
        {"/c0 show termlog type=Config", "SHOW CPID_CTRL_TRMLOG | OBJ_CONTROLLER=0 RAID_TYPE=Config"},
        {"/c0 set termlog=offthisboot", "SET CPID_CTRL_TRMLOG | OBJ_CONTROLLER=0 TERMLOG=offthisboot"},
        {"/c0 delete termlog", "DELETE CPID_CTRL_TRMLOG | OBJ_CONTROLLER=0"},
        {"/c0 show dequeuelog file=dq.txt", "SHOW CPID_CTRL_DQLOG | OBJ_CONTROLLER=0 FILEPATH=dq.txt"},
        {"/c0 delete nvram", "DELETE CPID_NVRAM | OBJ_CONTROLLER=0"},
    });
    // Unlike the terminal log, the dequeue log cannot be requested without a file.
    expectRejected({
        {"/c0 show dequeuelog", "syntax error, unexpected $end, expecting TOKEN_FILEPATH", ""},
    });
}

// Parts after the new key can be left out but not moved: old key, then passphrase, then key id. A
// passphrase directly after the key is therefore fine.
TEST(GrammarSecurityKeys, PartsInTheirFixedOrder) {
    // Longer than any key field: the receiver bounds it, the command keeps it whole.
    const std::string longKey(300, 'k');
    // securitykey without "=" is a separate form, in which a key id or a file stands in for the
    // key text and no SECURITYKEY option is stored. compare has the same file form.
    expectAccepted({
        {"/c0 set securitykey=" + longKey, "SET CPID_CTRL_SCRTY | OBJ_CONTROLLER=0 SECURITYKEY=" + longKey},
        {"/c0 set securitykey=abc oldsecuritykey=old passphrase=pp keyid=k1",
         "SET CPID_CTRL_SCRTY | OBJ_CONTROLLER=0 SECURITYKEY=abc OLDSECURITYKEY=old PASSPHRASE=pp KEYID=k1"},
        {"/c0 set securitykey=abc passphrase=pp",
         "SET CPID_CTRL_SCRTY | OBJ_CONTROLLER=0 SECURITYKEY=abc PASSPHRASE=pp"},
        // Key texts pass as typed, whatever characters they hold.
        {"/c0 set securitykey=A$b,c-9", "SET CPID_CTRL_SCRTY | OBJ_CONTROLLER=0 SECURITYKEY=A$b,c-9"},
        {"/c0 set securitykey keyid=k2", "SET CPID_CTRL_SCRTY | OBJ_CONTROLLER=0 KEYID=k2"},
        {"/c0 set securitykey file=keys.txt", "SET CPID_CTRL_SCRTY | OBJ_CONTROLLER=0 FILEPATH=keys.txt"},
        {"/c0 delete securitykey", "DELETE CPID_CTRL_SCRTY | OBJ_CONTROLLER=0"},
        {"/c0 compare securitykey=abc", "COMPARE CPID_CTRL_SCRTY | OBJ_CONTROLLER=0 SECURITYKEY=abc"},
        {"/c0 compare securitykey file=k.txt", "COMPARE CPID_CTRL_SCRTY | OBJ_CONTROLLER=0 FILEPATH=k.txt"},
    });
    // Once the passphrase has been read, the place for the old key has passed, so the parser
    // expects the end of the line.
    expectRejected({
        {"/c0 set securitykey=abc passphrase=pp oldsecuritykey=x",
         "syntax error, unexpected TOKEN_OLDSECURITYKEY, expecting $end", ""},
    });
}

// show works with or without a number: the bare word leaves an empty PROFILE= marker, and
// profileid=3 leaves PROFILE_ID=3 without that marker. set stores just the id.
TEST(GrammarProfiles, ShowAndSet) {
    expectAccepted({
        {"/c0 show profile", "SHOW CPID_CTRL_PRFL_INFO | OBJ_CONTROLLER=0 PROFILE="},
        {"/c0 show profileid=3", "SHOW CPID_CTRL_PRFL_INFO | OBJ_CONTROLLER=0 PROFILE_ID=3"},
        {"/c0 set profile profileid=2", "SET CPID_CTRL_PRFL_INFO | OBJ_CONTROLLER=0 PROFILE_ID=2"},
    });
    // set has no default profile, so the id is required.
    expectRejected({
        {"/c0 set profile", "syntax error, unexpected $end, expecting TOKEN_PROFILE_ID", ""},
    });
}

// Both page families use one processor id for get and set, so the verb alone gives the direction
// of the transfer.
TEST(GrammarConfigPages, FilesPagesAndDevicePages) {
    // With fileone and filetwo, each path is followed by its own FWTYPE=0 although no type is
    // typed, while a single file gets none. persistent is an optional flag before the page type.
    // For a device, the bus and address may be left out, as in the row that gives just an offset.
    expectAccepted({
        {"/c0 get config file=a.cfg", "GET CPID_SET_GET_CONFIG | OBJ_CONTROLLER=0 FILEPATH=a.cfg"},
        {"/c0 set config file=a.cfg", "SET CPID_SET_GET_CONFIG | OBJ_CONTROLLER=0 FILEPATH=a.cfg"},
        // The page type is a value word: "= io" with a blank (see the scanning case below).
        {"/c0 set configpage persistent pagetype= x pagenumber=3 pageaddress=0 file=p.bin",
         "SET CPID_FACTORY_CONFIG_PAGE | OBJ_CONTROLLER=0 PERSISTENT= PAGETYPE=x PAGENUM=3 PAGEADDRESS=0 "
         "FILEPATH=p.bin"},
        {"/c0 get configpage pagetype= io pagenumber=1 pageaddress=0 file=p1.bin",
         "GET CPID_FACTORY_CONFIG_PAGE | OBJ_CONTROLLER=0 PAGETYPE=io PAGENUM=1 PAGEADDRESS=0 FILEPATH=p1.bin"},
        // The device type is the last option, after the files.
        {"/c0 set hwdevice devicetype=2 bus=1 slaveaddress=0xa0 offset=0x10 size=64 file=eeprom.bin",
         "SET CPID_FACTORY_HWDEVICE_PAGE | OBJ_CONTROLLER=0 BUS=1 SLAVEADDRESS=0xa0 OFFSET=0x10 SIZE=64 "
         "FILEPATH=eeprom.bin DEVICETYPE=2"},
        {"/c0 get hwdevice devicetype=1 offset=0x10 file=e.bin",
         "GET CPID_FACTORY_HWDEVICE_PAGE | OBJ_CONTROLLER=0 OFFSET=0x10 FILEPATH=e.bin DEVICETYPE=1"},
        {"/c0 set hwdevice devicetype=2 fileone=a filetwo=b",
         "SET CPID_FACTORY_HWDEVICE_PAGE | OBJ_CONTROLLER=0 FILEPATHONE=a FWTYPE=0 FILEPATHTWO=b FWTYPE=0 "
         "DEVICETYPE=2"},
    });
    // Page type, number and address are all required, in that order. A bus needs its slave address
    // next, and size=64 is taken after an offset but not straight after the device type.
    expectRejected({
        {"/c0 set configpage pagenumber=3 pagetype= x pageaddress=0 file=p.bin",
         "syntax error, unexpected TOKEN_PAGENUM, expecting TOKEN_PAGETYPE", ""},
        {"/c0 get configpage pagetype= x pagenumber=1 file=p.bin",
         "syntax error, unexpected TOKEN_FILEPATH, expecting TOKEN_PAGEADDRESS", ""},
        // Right after its word the scanner takes "=io" as one value, so the form fails at it.
        {"/c0 get configpage pagetype=io pagenumber=1 pageaddress=0 file=p1.bin",
         "syntax error, unexpected TOKEN_ALPHANUM_CONSTANT, expecting TOKEN_EQUAL", ""},
        {"/c0 set hwdevice devicetype=2 bus=1 file=e.bin",
         "syntax error, unexpected TOKEN_FILEPATH, expecting TOKEN_SLAVEADDRESS", ""},
        {"/c0 set hwdevice devicetype=2 size=64 file=e.bin",
         "syntax error, unexpected TOKEN_SIZE, expecting TOKEN_FILEPATH", ""},
    });
}
