// Controller show, system show/get and help forms.
#include <gtest/gtest.h>

#include "GrammarTestUtil.h"

namespace {

// Parses typed command lines and compares a one-line dump of the resulting command with the
// expected text. Each test keeps a table of LineCase rows, and runTable sends every row through
// parseTyped. A row with a dump must be accepted, match exactly and print nothing; a row with a
// null dump must be refused with a syntax error. The dump lists tokens in the order the grammar
// stored them, so the order is part of what is tested.
struct LineCase {
    // The lines end with a blank, the form in which the program entry joins its arguments.
    const char* line;
    const char* dump;  // null: a syntax error
};

// The count is passed separately because the array decays to a pointer and loses its length.
void runTable(const LineCase* cases, size_t count) {
    for (size_t i = 0; i < count; ++i) {
        const LineCase& c = cases[i];
        ParseResult r = parseTyped(c.line);
        if (c.dump) {
            EXPECT_TRUE(r.accepted) << c.line << r.output;
            EXPECT_EQ(r.dump, c.dump) << c.line;
            EXPECT_EQ(r.output, "") << c.line;
        } else {
            EXPECT_FALSE(r.accepted) << c.line << " " << r.dump;
            // rfind with position 0 tests only the beginning of the output, so the list of
            // expected tokens may change without breaking these rows.
            EXPECT_EQ(r.output.rfind("\nsyntax error", 0), 0u) << c.line << r.output;
        }
    }
}

// Common start of the controller dumps: the command's fixed fields, a bar, then the stored tokens.
// It already contains controller 0, so rows for /call or for another format or processor id spell
// out their dump in full.
#define SHOW "verb=TOKEN_SHOW cpid=TOKEN_CPID_CTRL_INFO kind=1 format=2 page=0 | TOKEN_OBJ_CONTROLLER=0"
// Ends at the bar with no token, so each use appends its tokens as a string literal that begins
// with a blank.
#define HELP "verb=TOKEN_HELP_VWCLI cpid=TOKEN_CPID_HELP kind=0 format=2 page=0 |"

}  // namespace

TEST(GrammarCtrlShow, Forms) {
    // Synonyms end in one token: pr and patrolread both store TOKEN_PATROLREAD, and migraterate
    // stores TOKEN_RECONRATE. A repeated property is stored twice, not merged, and TOKEN_DS keeps
    // the word as typed. The word all switches to another processor id and cannot be combined with
    // a property on either side. For /call the controller value is 705 in place of a number, and
    // securitykey is refused unless keyid follows.
    const LineCase cases[] = {
        {"/c0 show ", SHOW},
        {"/c0 show rebuildrate ccrate ", SHOW " TOKEN_REBUILDRATE= TOKEN_CCRATE="},
        {"/c0 show rebuildrate rebuildrate ", SHOW " TOKEN_REBUILDRATE= TOKEN_REBUILDRATE="},
        {"/c0 show dimmerswitch ", SHOW " TOKEN_DS=dimmerswitch"},
        {"/c0 show DS ", SHOW " TOKEN_DS=DS"},
        {"/c0 show pr patrolread migraterate ", SHOW " TOKEN_PATROLREAD= TOKEN_PATROLREAD= TOKEN_RECONRATE="},
        {"/c0 show securitykey keyid ", SHOW " TOKEN_KEYID="},
        {"/c0 show RebuildRate j ",
         "verb=TOKEN_SHOW cpid=TOKEN_CPID_CTRL_INFO kind=1 format=1 page=0 | "
         "TOKEN_OBJ_CONTROLLER=0 TOKEN_REBUILDRATE="},
        {"/c0 show all ", "verb=TOKEN_SHOW cpid=TOKEN_CPID_CTRL_SWALL kind=1 format=2 page=0 | TOKEN_OBJ_CONTROLLER=0"},
        {"/c0 show all j ",
         "verb=TOKEN_SHOW cpid=TOKEN_CPID_CTRL_SWALL kind=1 format=1 page=0 | TOKEN_OBJ_CONTROLLER=0"},
        {"/call show bgirate ",
         "verb=TOKEN_SHOW cpid=TOKEN_CPID_CTRL_INFO kind=1 format=2 page=0 | "
         "TOKEN_OBJ_CONTROLLER=705 TOKEN_BGIRATE="},
        {"/c0 show securitykey ", nullptr},
        {"/c0 show all rebuildrate ", nullptr},
        {"/c0 show rebuildrate all ", nullptr},
    };
    runTable(cases, sizeof cases / sizeof cases[0]);

    // The verb and processor id are set before a property word fails.
    ParseResult r = parseTyped("/c0 show rebuildrate zzz ");
    EXPECT_FALSE(r.accepted);
    // A refused parse leaves what it had stored so far, so callers have to look at accepted before
    // they use the command.
    EXPECT_EQ(r.dump, SHOW " TOKEN_REBUILDRATE=");
}

TEST(GrammarSystem, Forms) {
    // Without a help word these lines run a system command; with one, the same words turn into
    // help tags. "show all help" stores 299 for all, 758 for show and 754 at the end, and verbose
    // or detailed replaces 754 with 753. The tag order is not uniform: "show file help" puts 686
    // before 758, but "show file detailed help" puts it after. The expected text fixes these
    // orders as they are.
    const LineCase cases[] = {
        {"show ", "verb=TOKEN_SHOW cpid=TOKEN_CPID_SYSTEM_SHOW kind=0 format=2 page=0 |"},
        {"show all ", "verb=TOKEN_SHOW cpid=TOKEN_CPID_SYSTEM_SHOW kind=0 format=2 page=0 | TOKEN_ALL="},
        {"show ctrlcount ", "verb=TOKEN_SHOW cpid=TOKEN_CPID_SYSTEM_SHOW kind=0 format=2 page=0 | TOKEN_CTRL_CNT="},
        {"show file=/tmp/a.rom ",
         "verb=TOKEN_SHOW cpid=TOKEN_CPID_SYSTEM_SHOW kind=0 format=2 page=0 | "
         "TOKEN_FILEPATH=/tmp/a.rom"},
        {"show all help ", HELP " TOKEN_HELP_TAG=299 TOKEN_HELP_TAG=758 TOKEN_HELP_TAG=754"},
        {"show all ? ", HELP " TOKEN_HELP_TAG=299 TOKEN_HELP_TAG=758 TOKEN_HELP_TAG=754"},
        {"show all verbose help ", HELP " TOKEN_HELP_TAG=299 TOKEN_HELP_TAG=758 TOKEN_HELP_TAG=753"},
        {"show ctrlcount h ", HELP " TOKEN_HELP_TAG=651 TOKEN_HELP_TAG=758 TOKEN_HELP_TAG=754"},
        {"show ctrlcount detailed h ", HELP " TOKEN_HELP_TAG=651 TOKEN_HELP_TAG=758 TOKEN_HELP_TAG=753"},
        {"show file help ", HELP " TOKEN_HELP_TAG=686 TOKEN_HELP_TAG=758 TOKEN_HELP_TAG=754"},
        {"show file detailed help ", HELP " TOKEN_HELP_TAG=758 TOKEN_HELP_TAG=686 TOKEN_HELP_TAG=753"},
        {"get rttdump ", "verb=TOKEN_GET cpid=TOKEN_CPID_SYSTEM_GET kind=0 format=2 page=0 | TOKEN_RTTDUMP="},
        {"get rttdump help ", HELP " TOKEN_HELP_TAG=760 TOKEN_HELP_TAG=938 TOKEN_HELP_TAG=754"},
        {"get rttdump verbose ? ", HELP " TOKEN_HELP_TAG=760 TOKEN_HELP_TAG=753 TOKEN_HELP_TAG=938"},
        {"show all vd help ", nullptr},
        {"show bogus ", nullptr},
    };
    runTable(cases, sizeof cases / sizeof cases[0]);
}

TEST(GrammarHelp, MarkersDetailAndPage) {
    // Plain help ends in tag 754, verbose or detailed help in 753. A bare page means 20 lines,
    // page=5 means 5, and a quoted word gives 0. One help marker is allowed per line, so "help
    // help" and "help show help" fail. An output option as the first word selects help with tag
    // 755 and does not take effect as an option: "J " keeps format 2, while "show help J " sets
    // format 1.
    const LineCase cases[] = {
        {"help ", HELP " TOKEN_HELP_TAG=754"},
        {"? ", HELP " TOKEN_HELP_TAG=754"},
        {"verbose help ", HELP " TOKEN_HELP_TAG=753"},
        {"help verbose ", HELP " TOKEN_HELP_TAG=753"},
        {"help detailed ", HELP " TOKEN_HELP_TAG=753"},
        {"help page ", "verb=TOKEN_HELP_VWCLI cpid=TOKEN_CPID_HELP kind=0 format=2 page=20 | TOKEN_HELP_TAG=754"},
        {"help page=5 ", "verb=TOKEN_HELP_VWCLI cpid=TOKEN_CPID_HELP kind=0 format=2 page=5 | TOKEN_HELP_TAG=754"},
        {"help page=\"x\" ", HELP " TOKEN_HELP_TAG=754"},
        // The second "page" is the frame's option, a third one is too many.
        {"help page page=7 ", "verb=TOKEN_HELP_VWCLI cpid=TOKEN_CPID_HELP kind=0 format=2 page=7 | TOKEN_HELP_TAG=754"},
        {"help page page page ", nullptr},
        {"show help verbose ", nullptr},
        {"verbose show help ", nullptr},
        {"help show help ", nullptr},
        {"help help ", nullptr},
        {"pleh ? ", HELP " TOKEN_HELP_HELP=755 TOKEN_HELP_TAG=754"},
        {"version ", HELP " TOKEN_CLIVERSION=121"},
        {"version help ", nullptr},
        {"help version ", nullptr},
        {"J ", HELP " TOKEN_HELP_HELP=755"},
        {"VXONLY ", HELP " TOKEN_HELP_HELP=755"},
        {"nolog ", HELP " TOKEN_HELP_HELP=755"},
        {"logfile ", HELP " TOKEN_HELP_HELP=755"},
        {"J nolog ", HELP " TOKEN_HELP_HELP=755 TOKEN_NOLOG="},
        {"show help J ",
         "verb=TOKEN_HELP_VWCLI cpid=TOKEN_CPID_HELP kind=0 format=1 page=0 | TOKEN_HELP_TAG=758 TOKEN_HELP_TAG=754"},
    };
    runTable(cases, sizeof cases / sizeof cases[0]);
}

TEST(GrammarHelp, WordsAndPaths) {
    // Most words add one tag each in typed order, with 754 or 753 last, and the marker may stand
    // before or after them. A path may collapse: /cx/vx, /vd and "/cx /vx" all give 793, and
    // "/cx/mx show" gives 132 alone, while /ex/sx gives two tags. Paths use placeholders, so "help
    // /c0 show" fails. Some words depend on their place: phyerrorcounters is accepted after help
    // but not before it, and scnvram follows show but not "/cx/mx show".
    const LineCase cases[] = {
        {"show help ", HELP " TOKEN_HELP_TAG=758 TOKEN_HELP_TAG=754"},
        {"help show ", HELP " TOKEN_HELP_TAG=758 TOKEN_HELP_TAG=754"},
        {"show show help ", HELP " TOKEN_HELP_TAG=758 TOKEN_HELP_TAG=758 TOKEN_HELP_TAG=754"},
        {"/cx/vx show help ", HELP " TOKEN_HELP_TAG=793 TOKEN_HELP_TAG=758 TOKEN_HELP_TAG=754"},
        {"vd help ", HELP " TOKEN_HELP_TAG=553 TOKEN_HELP_TAG=754"},
        {"/vd help ", HELP " TOKEN_HELP_TAG=793 TOKEN_HELP_TAG=754"},
        {"/cx/mx show help ", HELP " TOKEN_HELP_TAG=132 TOKEN_HELP_TAG=754"},
        {"/cx/mx set mode help ", HELP " TOKEN_HELP_TAG=795 TOKEN_HELP_TAG=411 TOKEN_HELP_TAG=754"},
        {"/ex/sx help ", HELP " TOKEN_HELP_TAG=791 TOKEN_HELP_TAG=792 TOKEN_HELP_TAG=754"},
        {"/cx/ex/sx help ", HELP " TOKEN_HELP_TAG=792 TOKEN_HELP_TAG=754"},
        {"help /cx /vx ", HELP " TOKEN_HELP_TAG=793 TOKEN_HELP_TAG=754"},
        {"help /cx/ex /vx ", nullptr},
        {"/cx/lane help ", nullptr},
        {"/lane help ", HELP " TOKEN_HELP_TAG=282 TOKEN_HELP_TAG=754"},
        {"/cx/bbu help ", HELP " TOKEN_HELP_TAG=812 TOKEN_HELP_TAG=754"},
        {"/cx/jbod help ", HELP " TOKEN_HELP_TAG=864 TOKEN_HELP_TAG=754"},
        {"/dall help ", HELP " TOKEN_HELP_TAG=706 TOKEN_HELP_TAG=754"},
        {"help phyerrorcounters ", HELP " TOKEN_HELP_TAG=807 TOKEN_HELP_TAG=754"},
        {"phyerrorcounters help ", nullptr},
        {"vd show all help ", HELP " TOKEN_HELP_TAG=553 TOKEN_HELP_TAG=758 TOKEN_HELP_TAG=299 TOKEN_HELP_TAG=754"},
        {"help show all vd ", HELP " TOKEN_HELP_TAG=758 TOKEN_HELP_TAG=299 TOKEN_HELP_TAG=553 TOKEN_HELP_TAG=754"},
        {"add vd verbose help ", HELP " TOKEN_HELP_TAG=133 TOKEN_HELP_TAG=553 TOKEN_HELP_TAG=753"},
        {"help /cx set page=10 ",
         "verb=TOKEN_HELP_VWCLI cpid=TOKEN_CPID_HELP kind=0 format=2 page=10 | "
         "TOKEN_HELP_TAG=790 TOKEN_HELP_TAG=759 TOKEN_HELP_TAG=754"},
        {"delete abort freespace help ",
         HELP " TOKEN_HELP_TAG=757 TOKEN_HELP_TAG=763 TOKEN_HELP_TAG=797 TOKEN_HELP_TAG=754"},
        {"clear scnvram help ", HELP " TOKEN_HELP_TAG=240 TOKEN_HELP_TAG=830 TOKEN_HELP_TAG=754"},
        {"show scnvram help ", HELP " TOKEN_HELP_TAG=758 TOKEN_HELP_TAG=830 TOKEN_HELP_TAG=754"},
        {"transform ivx help ", HELP " TOKEN_HELP_TAG=143 TOKEN_HELP_TAG=754"},
        {"securitykey keyid help ", HELP " TOKEN_HELP_TAG=396 TOKEN_HELP_TAG=754"},
        {"rebuild offline wrcache help ",
         HELP " TOKEN_HELP_TAG=659 TOKEN_HELP_TAG=409 TOKEN_HELP_TAG=556 TOKEN_HELP_TAG=754"},
        {"help /cx show ", HELP " TOKEN_HELP_TAG=790 TOKEN_HELP_TAG=758 TOKEN_HELP_TAG=754"},
        {"help /c0 show ", nullptr},
        {"logfile = x ", nullptr},
        {"/cx/mx show scnvram help ", nullptr},
    };
    runTable(cases, sizeof cases / sizeof cases[0]);
}
