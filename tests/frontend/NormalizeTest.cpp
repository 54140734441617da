// Normalisation of the joined command line into the scanner's spacing.
#include <gtest/gtest.h>

#include "app/CmdToolManager.h"
#include "app/RunFlags.h"

TEST(Normalize, Table) {
    struct Case {
        bool help;
        const char* typed;
        const char* normalized;
    } cases[] = {
        {false, "/c0 show ", "/ c 0 show "},
        {false, "/c0/v1 set wrcache=wb ", "/ c 0/ v 1 set wrcache=wb "},
        {false, "/c0/e252/s3 start rebuild ", "/ c 0/ e 252/ s 3 start rebuild "},
        {false, "/call show all ", "/ call show all "},
        {false, "/c0 download file=/tmp/fw.rom ", "/ c 0 download file=/tmp/fw.rom "},
        {false, "/c0 download file /tmp/x ", "/ c 0 download file / tmp/ x "},
        {false, "/C0\\V2 show ", "/ C 0\\ V 2 show "},
        {false, "x -f /c0 y ", "x -f /c0 y "},
        {false, "show ", "show "},
        {false, "/c0x1 show ", "/ c 0x1 show "},
        {true, "/c0/v12 show help ", "/ cx/ vx show help "},
        {true, "/c0,1 show help ", "/ cx,x show help "},
        {true, "/c0 show /c1 help ", "/ cx show / c1 help "},
        {true, "help /c0 show ", "help / c0 show "},
    };
    for (const Case& c : cases) {
        helpMode = c.help;
        std::string out;
        EXPECT_EQ(CmdToolManager::getInstance()->normalizeCommand(c.typed, out), 0);
        EXPECT_EQ(out, c.normalized) << c.typed;
    }
    helpMode = false;
}
