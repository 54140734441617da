// Usage lines of the help table, filled in with values, parse into the command they describe.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "command/TokenIds.h"
#include "commands/help/HelpTable.h"
#include "grammar/GrammarCase.h"

namespace {

// One table row: the line to parse, and the part of the dump that comes before " |". Objects and
// options after that separator are not compared here, so a row shows that a line is accepted and
// which processor it reaches, but not which values it carries.
struct UsageLine {
    std::string line;
    std::string command;  // verb, processor id and a kind other than 1
};

}  // namespace

// The lines are written out by hand instead of being read from the help table, so a change to a
// usage line there has to be carried over here. The expected verb is the one in the dump, which
// can differ from the typed one: "expand" is listed as ADD.
TEST(GrammarUsageLines, RepresentativeLinePerFamilyParses) {
    // Uneven blanks and mixed case are part of the input, as in "bgirate =30", "type =  LCT" or
    // "Mode=IE". Tidying them would drop the check that such spellings are accepted. A kind
    // appears in the expected text only where it is not 1, as with "kind=6" for the hot spare
    // line.
    const std::vector<UsageLine> lines = {
        {"/c0 show events type=sinceshutdown", "SHOW CPID_CTRL_EVNT_INFO"},
        {"/c0 set securitykey=abcd1234 passphrase=pp keyid=k", "SET CPID_CTRL_SCRTY"},
        {"/c0 show termlog type=contents logfile=t.txt", "SHOW CPID_CTRL_TRMLOG"},
        {"/c0 set profile profileid=1", "SET CPID_CTRL_PRFL_INFO"},
        {"/c0 get config file=cfg.bin", "GET CPID_SET_GET_CONFIG"},
        {"/c0 get HWDevice deviceType=1 bus=2 slaveAddress=0x50 file=d.bin", "GET CPID_FACTORY_HWDEVICE_PAGE"},
        {"/c0 set bgirate =30", "SET CPID_SET_CTRL_PROPS"},
        {"/c0 set limitMaxRateSATA=on", "SET CPID_SET_CTRL_PROPS"},
        {"/c0 set consistencycheck=seq delay=24", "SET CPID_SET_CTRL_PROPS"},
        {"/c0 set patrolread=on mode=manual", "SET CPID_SET_CTRL_PROPS"},
        {"/c0 set ds=OFF type=2", "SET CPID_SET_CTRL_PROPS"},
        {"/c0 set assemblynumber= A1B2", "SET CPID_IT_SET_CTRL_PROPS"},
        {"/c0 set bios state=on Mode=IE abs=off", "SET CPID_SET_CTRL_PROPS"},
        {"/c0 set time=20240301 23:59:59", "SET CPID_SET_CTRL_PROPS"},
        {"/c0 set debug type=1 option=2 level=ff", "SET CPID_SET_CTRL_PROPS"},
        {"/c0 set autoconfig=R0 immediate usecurrent", "SET CPID_SET_CTRL_PROPS"},
        {"/c0/e252 show status extended", "SHOW CPID_SHOW_ENCL_INFO"},
        {"/c0/s3 show jbod all", "SHOW CPID_SHOW_DRIVE_INFO"},
        {"/c0/e252/s3 show poh ignoreselftest", "SHOW CPID_SHOW_DRIVE_INFO"},
        {"/c0/e252/s3 set good force", "SET CPID_SET_DRV_STATE"},
        {"/c0/e252/s3 insert dg=0 array=1 row=2", "INSERT CPID_REPLACE_MISSING_DRV"},
        {"/c0/e252/s3 add hotsparedrive DGs=0,1,2 enclaffinity", "ADD CPID_ADD_HSP_DRIVE kind=6"},
        {"/c0/e252/s3 reset errorcounters type = 2", "RESET CPID_CTRL_RESET_PHY_ERROR"},
        {"/c0/e252/s3 start sanitize cryptoerase ause", "START CPID_START_DRV_OPERATION"},
        {"/c0/e252/s3 download src=d.fw mode= E offline activatenow delay=10", "DOWNLOAD CPID_PD_FW_DOWNLOAD"},
        {"/c0/e252 download src=e.fw mode=e offline forceActivate delay=10 bufferid=1", "DOWNLOAD CPID_PD_FW_DOWNLOAD"},
        {"/c0/bbu show gasgauge Offset=0x20 Numbytes=8", "SHOW CPID_CTRL_BBUINFO"},
        {"/c0/p3 set linkspeed=12", "SET CPID_CTRL_PHYINFO"},
        {"/c0/ln0 set lanespeed=16", "SET CPID_CTRL_LANEINFO"},
        {"/c0/e252/s3 show dpmstat type =  LCT logfile=d.txt", "SHOW CPID_DPM"},
        {"/c0 get snapdump id=2 file=s.zip norttdump", "GET CPID_SNAPDUMP"},
        {"/c0 import security spdm slotgroup=0 slot=1 file=chain.der seal", "IMPORT CPID_SPDM_SECURITY"},
        {"/c0/v1 show migrate", "SHOW CPID_SHOW_VD_INFO"},
        {"/c0/v1 delete preservedcache force", "DELETE CPID_PRESERVED_CACHE"},
        {"/c0/v1 set HostAccess=ExclusiveAccess", "SET CPID_SET_VD_PROPERTY"},
        {"/c0/v1 start erase thorough patternA=10101010", "START CPID_START_VD_OPERATION"},
        {"/c0 add vd r5 size=1tb name=big drives=252:0-3 strip=256 wb ra", "ADD CPID_ADD_VD"},
        {"/c0 add vd each r0 name=a,b drives=252:0-1", "ADD CPID_ADD_VD"},
        {"/c0/v1 del discardcache force", "DEL CPID_DEL_VD"},
        {"/c0/v1 expand Size=10gb expandarray", "ADD CPID_VD_EXPANSION"},
        {"/c0/dall add mirror src=1 force", "ADD CPID_DG_MIRROR"},
        {"/c0/fall del securityKey=abc", "DEL CPID_FOREIGN"},
        {"/c0/jbod3 set bootdrive=on", "SET CPID_SET_VD_PROPERTY"},
        {"/c0 set personality=HBA", "SET CPID_SET_CTRL_PROPS"},
        {"/c0 download file=fw.rom locale=Dual fwtype=1 ResetNow nosigchk", "DOWNLOAD CPID_CTRL_FWFLASH"},
        {"/c0 erase all excludemfg file=f.bin", "ERASE CPID_VX_CTRL_ERASE"},
        {"/c0 get mpb file=m.bin", "GET CPID_GET_IMAGE"},
        {"/c0/m1 set mode=External", "SET CPID_CTRL_CONNECTORMODE"},
        {"/c0 set memscrubpattern = 3 force", "SET CPID_CTRL_MEM_SCRUB"},
        {"/c0 set fwbootregion = Secondary", "SET CPID_FWREGION"},
        {"/c0/ln1 set clockmode=3", "SET CPID_SET_CTRL_PROP_FACT"},
        {"/c0 set sasaddhi = 5000abcd  sasaddlow = 1234ef00 devicename", "SET CPID_IT_SET_CTRL_PROPS"},
        {"/c0 compare bios ver =8.40.0.0", "COMPARE CPID_CTRL_TEST"},
        {"/c0 set factory pcidata file=p.bin", "SET CPID_SET_FACTORY_SETTINGS"},
    };
    for (const UsageLine& usage : lines) {
        // Names the usage line in a failure message, since the expectations below are shared by
        // the whole table.
        SCOPED_TRACE(usage.line);
        ParsedLine parsed = parseLine(usage.line);
        // EXPECT, not ASSERT, lets the remaining lines run after a failure, and the parser's
        // message tells why this one was refused.
        EXPECT_TRUE(parsed.accepted) << parsed.message;
        // Cuts the dump just before the blank and bar: "SHOW CPID_SHOW_VD_INFO | OBJ_CONTROLLER=0"
        // becomes "SHOW CPID_SHOW_VD_INFO". If a dump has no separator, find returns npos and
        // substr keeps the whole text.
        EXPECT_EQ(parsed.dump.substr(0, parsed.dump.find(" |")), usage.command);
    }
}

// The add-VD usage rows list the power-saving policies as "word(short word)|...": every
// spelling they offer must be one the grammar takes.
TEST(GrammarUsageLines, PowerSavingPoliciesOfTheAddVdRowsParse) {
    // Receives the number of entries through the pointer; the table comes back as a bare pointer,
    // so this count is the loop's only bound.
    uint32_t count = 0;
    const HelpEntry* table = getHelpTable(&count);
    const std::string head = "DimmerSwitch(ds)=";
    int rows = 0;
    for (uint32_t i = 0; i < count; ++i) {
        // Entries tagged as detailed are neither parsed nor counted in the total checked at the
        // end.
        if (table[i].tokenIds.contains(TOKEN_TAG_DETAILED)) continue;
        const std::string text = table[i].usageText;
        const size_t at = text.find(head);
        if (at == std::string::npos) continue;
        ++rows;
        // The list runs from the end of the head to the next ']'. The head has 17 characters, so
        // with it at 10 and the bracket at 40 the list starts at 27 and is 40 - 10 - 17 = 13 long.
        // Searching for ']' from the head onwards keeps an earlier bracket in the row from being
        // taken.
        std::string list = text.substr(at + head.size(), text.find(']', at) - at - head.size());
        std::vector<std::string> words;
        std::string word;
        // The added '|' ends the last word; without it a list that finishes with a bare word would
        // lose that word.
        for (char c : list + "|") {
            // A long form and its short form both become words to test: "abc(a)|def" gives abc, a
            // and def. Between ')' and '|' the word is empty, and the check below keeps it out of
            // the list.
            if (c == '|' || c == '(' || c == ')') {
                if (!word.empty()) words.push_back(word);
                word.clear();
            } else if (c != '\n' && c != '\t' && c != ' ') {
                // Line breaks, tabs and blanks are dropped instead of ending a word, so layout
                // inside the row's list does not reach the parser.
                word += c;
            }
        }
        // Rows for the "each" form get a line of that form with one drive, the others a plain r1
        // line with two. The blanks around "each" keep it from matching inside a longer word. Both
        // lines end in "ds=" so that a policy can be appended directly.
        const std::string line = text.find(" each ") != std::string::npos ? "/c0 add vd each r0 drives=252:0 ds="
                                                                          : "/c0 add vd r1 drives=252:0-1 ds=";
        for (const std::string& w : words) {
            // The id is read from kHelpRows at the index used for table, so the trace names the
            // right row only while both have the same order.
            SCOPED_TRACE("row " + std::to_string(kHelpRows[i].id) + ": " + line + w);
            ParsedLine parsed = parseLine(line + w);
            EXPECT_TRUE(parsed.accepted) << parsed.message;
        }
    }
    // Without this count the test would pass with nothing parsed if the head were reworded in the
    // table. Adding or removing a row that offers the policies means changing the number.
    EXPECT_EQ(rows, 6);
}
