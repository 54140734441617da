// Controller operands: lists, ranges, bounds and the all-controllers value.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "GrammarTestUtil.h"

namespace {

// Parses typed command lines whose object operands are lists, ranges, limit values or the word
// all, and checks acceptance, the options left in the command object and the exact printed text.
// The Controllers test compares complete dumps. The table tests after it go through runPicked(),
// which cuts the dump down to chosen option names with picked(), so unrelated options may change
// without breaking a case. kMsgA and kMsgB differ only in the trailing blank, and that blank is
// part of what the cases compare.
const char* const kMsgA = "Invalid object range or count ";
const char* const kMsgB = "Invalid object range or count";

// Starts each option with a blank, as dumpCmdObject() does, so the result can be joined directly
// to a head ending in "|". controllers(0, 1) gives " TOKEN_OBJ_CONTROLLER=0
// TOKEN_OBJ_CONTROLLER=1"; first greater than last gives an empty string.
std::string controllers(int first, int last) {
    std::string out;
    for (int n = first; n <= last; ++n) out += " TOKEN_OBJ_CONTROLLER=" + std::to_string(n);
    return out;
}

}  // namespace

TEST(GrammarOperands, Controllers) {
    const std::string head = "verb=TOKEN_SHOW cpid=TOKEN_CPID_CTRL_INFO kind=1 format=2 page=0 |";
    struct Case {
        const char* line;
        bool accepted;
        std::string dump;
        const char* message;
    } cases[] = {
        {"/c0-3 show ", true, head + controllers(0, 3), nullptr},
        {"/c3-0 show ", true, head + controllers(0, 3), nullptr},
        {"/c0,2 show ", true, head + " TOKEN_OBJ_CONTROLLER=0 TOKEN_OBJ_CONTROLLER=2", nullptr},
        {"/c007 show ", true, head + " TOKEN_OBJ_CONTROLLER=007", nullptr},
        {"/c1,0-1 show ", true, head + " TOKEN_OBJ_CONTROLLER=1" + controllers(0, 1), nullptr},
        {"/call show ", true, head + " TOKEN_OBJ_CONTROLLER=705", nullptr},
        {"/c255 show ", true, head + " TOKEN_OBJ_CONTROLLER=255", nullptr},
        // A number over 255 fails once the list is complete, before the command word.
        {"/c256 show ", false, "verb=none cpid=0 kind=1 format=2 page=0 | TOKEN_OBJ_CONTROLLER=256", kMsgA},
        {"/c1,256 show ", false,
         "verb=none cpid=0 kind=1 format=2 page=0 | TOKEN_OBJ_CONTROLLER=1 TOKEN_OBJ_CONTROLLER=256", kMsgA},
        // Range elements are bounded as they are appended; the loop stops at the first bad one.
        {"/c254-2147483646 show ", false, "verb=none cpid=0 kind=1 format=2 page=0 |" + controllers(254, 256), kMsgB},
        {"/c0-255 show ", false, "verb=none cpid=0 kind=1 format=2 page=0 |" + controllers(0, 255), kMsgB},
    };
    for (const Case& c : cases) {
        ParseResult r = parseTyped(c.line);
        EXPECT_EQ(r.accepted, c.accepted) << c.line;
        EXPECT_EQ(r.dump, c.dump) << c.line;
        // A null message demands that nothing at all was printed, so stray output fails an
        // accepted line too.
        EXPECT_EQ(r.output, c.message ? errorOutput(c.message) : std::string()) << c.line;
    }
}

namespace {

// The options of the given ids, in list order, as "NAME=value" words.
std::string picked(const std::string& dump, std::initializer_list<const char*> names) {
    std::string out;
    // A dump without a bar counts as having no options. The head is cut off first, so words such
    // as "kind=1" can't be matched.
    size_t bar = dump.find('|');
    std::string rest = bar == std::string::npos ? "" : dump.substr(bar + 1);
    size_t pos = 0;
    while (pos < rest.size()) {
        size_t start = rest.find_first_not_of(' ', pos);
        if (start == std::string::npos) break;
        size_t end = rest.find(' ', start);
        // Words end at a blank, so an option value that itself contains a blank would be cut short
        // here.
        std::string word = rest.substr(start, end == std::string::npos ? std::string::npos : end - start);
        // The comparison includes the "=", so a name matches as a whole and not as the start of a
        // longer one: "TOKEN_DG" does not pick "TOKEN_DG_X=1". A name given twice in the list
        // would add its word twice.
        for (const char* name : names)
            if (word.compare(0, strlen(name) + 1, std::string(name) + "=") == 0) out += (out.empty() ? "" : " ") + word;
        pos = end == std::string::npos ? rest.size() : end;
    }
    return out;
}

// Has no leading blank, unlike controllers(), because picked() puts blanks only between words.
// numbered("X", 0, 2) gives "X=0 X=1 X=2".
std::string numbered(const char* name, int first, int last) {
    std::string out;
    for (int n = first; n <= last; ++n) out += (out.empty() ? "" : " ") + std::string(name) + "=" + std::to_string(n);
    return out;
}

struct PickCase {
    const char* line;
    const char* message;  // null: accepted
    // An initializer_list refers to its elements without owning them. Those of a braced case live
    // until the runPicked() call ends, so write the cases inside the call; in a named vector this
    // member would dangle.
    std::initializer_list<const char*> names;
    std::string options;
};

// Takes the expected verdict from the message, so a case can't demand both acceptance and an error
// text. The options are compared for rejected lines as well, which pins how far the parse got
// before it stopped.
void runPicked(const std::vector<PickCase>& cases) {
    for (const PickCase& c : cases) {
        ParseResult r = parseTyped(c.line);
        EXPECT_EQ(r.accepted, c.message == nullptr) << c.line << r.output;
        EXPECT_EQ(r.output, c.message ? errorOutput(c.message) : std::string()) << c.line;
        // The order is that of the option list, not of c.names: "/c0/s3" asks for {E, S} and still
        // expects the slot first.
        EXPECT_EQ(picked(r.dump, c.names), c.options) << c.line << "\n" << r.dump;
    }
}

}  // namespace

// Pins the limits 65535 for enclosures and 255 for slots. The number that breaks the limit is
// still in the dump: "s250-256" leaves 250 to 256. Single numbers and comma lists fail with kMsgA,
// ranges with kMsgB. Without an enclosure in the path, 65535 is filled in, after the slot for a
// number but before it for "sall". The typed number 705 gives the same enclosure option as "eall".
TEST(GrammarOperands, EnclosuresAndSlots) {
    const auto E = "TOKEN_OBJ_ENCLOSURE";
    const auto S = "TOKEN_OBJ_SLOT";
    runPicked({
        {"/c0/e252/s0-3,5 show ",
         nullptr,
         {E, S},
         "TOKEN_OBJ_ENCLOSURE=252 " + numbered(S, 0, 3) + " TOKEN_OBJ_SLOT=5"},
        {"/c0/s3 show ", nullptr, {E, S}, "TOKEN_OBJ_SLOT=3 TOKEN_OBJ_ENCLOSURE=65535"},
        {"/c0/sall show ", nullptr, {E, S}, "TOKEN_OBJ_ENCLOSURE=65535 TOKEN_OBJ_SLOT=705"},
        {"/c0/e705/s1 show ", nullptr, {E}, "TOKEN_OBJ_ENCLOSURE=705"},
        {"/c0/eall/s1 show ", nullptr, {E}, "TOKEN_OBJ_ENCLOSURE=705"},
        {"/call/eall/sall show ", nullptr, {E, S}, "TOKEN_OBJ_ENCLOSURE=705 TOKEN_OBJ_SLOT=705"},
        {"/c0/e65536 show ", kMsgA, {E}, "TOKEN_OBJ_ENCLOSURE=65536"},
        {"/c0/e1,65536 show ", kMsgA, {E}, "TOKEN_OBJ_ENCLOSURE=1 TOKEN_OBJ_ENCLOSURE=65536"},
        {"/c0/e65530-65536 show ", kMsgB, {E}, numbered(E, 65530, 65536)},
        {"/c0/e252/s300 show ", kMsgA, {S}, "TOKEN_OBJ_SLOT=300"},
        {"/c0/e252/s1,300 show ", kMsgA, {S}, "TOKEN_OBJ_SLOT=1 TOKEN_OBJ_SLOT=300"},
        {"/c0/e252/s250-256 show ", kMsgB, {S}, numbered(S, 250, 256)},
    });
}

TEST(GrammarOperands, PhysVirtualDrivesGroupsAndJbods) {
    std::string phys256 = "/c0/p0";
    // "/c0/p0" already holds one phy, so 255 additions make 256, the longest list that is
    // accepted; one more makes 257 and fails. Repeating phy 0 is fine here, whereas the jbod list
    // below rejects duplicates.
    for (int i = 1; i < 256; ++i) phys256 += ",0";
    // Copy the list before " show " is appended, or the extra ",0" would land behind the command
    // word.
    std::string phys257 = phys256 + ",0";
    phys256 += " show ";
    phys257 += " show ";
    ParseResult ok = parseTyped(phys256);
    EXPECT_TRUE(ok.accepted) << ok.output;
    ParseResult over = parseTyped(phys257);
    EXPECT_EQ(over.output, errorOutput(kMsgA));

    const auto P = "TOKEN_OBJ_PHY";
    const auto V = "TOKEN_OBJ_VD";
    const auto D = "TOKEN_OBJ_DG";
    const auto J = "TOKEN_OBJ_EPD";
    // The limits differ by object type. "p256" leaves no phy option, while "v255" and "d300" leave
    // the refused number in the list. 255 is refused as a lone VD but accepted in "v1,255". A VD
    // range may end at 253 but not at 254. "v300-301" stops after 300, and "d254-300" stops after
    // 256.
    runPicked({
        {"/c0/p0-7 show ", nullptr, {P}, numbered(P, 0, 7)},
        {"/c0/p0-255 show ", kMsgB, {P}, numbered(P, 0, 255)},
        {"/c0/p256 show ", kMsgA, {P}, ""},
        {"/c0/v255 show ", kMsgA, {V}, "TOKEN_OBJ_VD=255"},
        {"/c0/v1,255 show ", nullptr, {V}, "TOKEN_OBJ_VD=1 TOKEN_OBJ_VD=255"},
        {"/c0/v0-253 show ", nullptr, {V}, numbered(V, 0, 253)},
        {"/c0/v0-254 show ", kMsgA, {V}, numbered(V, 0, 254)},
        {"/c0/v300-301 show ", kMsgA, {V}, "TOKEN_OBJ_VD=300"},
        {"/c0/v1,256 show ", kMsgA, {V}, "TOKEN_OBJ_VD=1 TOKEN_OBJ_VD=256"},
        {"/c0/d0,2 show ", nullptr, {D}, "TOKEN_OBJ_DG=0 TOKEN_OBJ_DG=2"},
        {"/c0/d300 show ", kMsgA, {D}, "TOKEN_OBJ_DG=300"},
        {"/c0/d254-300 show ", kMsgA, {D}, numbered(D, 254, 256)},
        {"/c0/jbod1,2,1 show ",
         "Duplicate objects not accepted ",
         {J},
         "TOKEN_OBJ_EPD=1 TOKEN_OBJ_EPD=2 TOKEN_OBJ_EPD=1"},
        {"/c0/jbod300-301 show ", kMsgA, {J}, "TOKEN_OBJ_EPD=300"},
    });
}

// Each drive yields a TOKEN_OBJ_PD followed by its enclosure, 65535 when none is typed. A prefix
// holds until the next one: in "252:1,3:2,5" drives 2 and 5 both belong to enclosure 3. TOKEN_DG
// closes the list with the number of drives, so "252:1-4,6" gives 5, and "all" gives 0. Sizes
// become 512-byte blocks: 100gb is 100 * 2097152 = 209715200, and a bare 5 counts as megabytes, 5
// * 2048 = 10240. Empty list items are skipped, and "size=all" adds no size option.
TEST(GrammarOperands, DriveListsSizesAndNames) {
    const auto PD = "TOKEN_OBJ_PD";
    const auto E = "TOKEN_OBJ_ENCLOSURE";
    const auto DG = "TOKEN_DG";
    runPicked({
        {"/c0 add vd r1 drives=1,2 ",
         nullptr,
         {PD, E, DG},
         "TOKEN_OBJ_PD=1 TOKEN_OBJ_ENCLOSURE=65535 TOKEN_OBJ_PD=2 TOKEN_OBJ_ENCLOSURE=65535 TOKEN_DG=2"},
        {"/c0 add vd r5 drives=252:1-4,6 ",
         nullptr,
         {PD, E, DG},
         "TOKEN_OBJ_PD=1 TOKEN_OBJ_ENCLOSURE=252 TOKEN_OBJ_PD=2 TOKEN_OBJ_ENCLOSURE=252 TOKEN_OBJ_PD=3 "
         "TOKEN_OBJ_ENCLOSURE=252 TOKEN_OBJ_PD=4 TOKEN_OBJ_ENCLOSURE=252 TOKEN_OBJ_PD=6 TOKEN_OBJ_ENCLOSURE=252 "
         "TOKEN_DG=5"},
        {"/c0 add vd r1 drives=252:1,3:2,5 ",
         nullptr,
         {PD, E, DG},
         "TOKEN_OBJ_PD=1 TOKEN_OBJ_ENCLOSURE=252 TOKEN_OBJ_PD=2 TOKEN_OBJ_ENCLOSURE=3 TOKEN_OBJ_PD=5 "
         "TOKEN_OBJ_ENCLOSURE=3 TOKEN_DG=3"},
        {"/c0 add vd r1 drives=all ", nullptr, {PD, DG}, "TOKEN_OBJ_PD=705 TOKEN_DG=0"},
        // Drive-list slots and enclosures are bounded like those of object paths.
        {"/c0 add vd r1 drives=300 ", kMsgA, {PD}, "TOKEN_OBJ_PD=300"},
        {"/c0 add vd r1 drives=70000:1 ", kMsgA, {E}, "TOKEN_OBJ_ENCLOSURE=70000"},
        {"/c0 add vd r1 size=100gb,50gb drives=1 ",
         nullptr,
         {"TOKEN_SIZE"},
         "TOKEN_SIZE=209715200 TOKEN_SIZE=104857600"},
        {"/c0 add vd r1 size=5 drives=1 ", nullptr, {"TOKEN_SIZE"}, "TOKEN_SIZE=10240"},
        {"/c0 add vd r1 size= drives=1 ", nullptr, {"TOKEN_SIZE"}, ""},
        {"/c0 add vd r1 size=,5 drives=1 ", nullptr, {"TOKEN_SIZE"}, "TOKEN_SIZE=10240"},
        {"/c0 add vd r1 size=all drives=1 ", nullptr, {"TOKEN_SIZE"}, ""},
        {"/c0 add vd r1 name=a,,b drives=1 ", nullptr, {"TOKEN_NAME"}, "TOKEN_NAME=a TOKEN_NAME=b"},
        {"/c0 add vd type=raid5 drives=1 ", nullptr, {"TOKEN_RAID_TYPE"}, "TOKEN_RAID_TYPE=5"},
    });
}

TEST(GrammarOperands, FixedParserStack) {
    // A VD list is read right to left: a long one exhausts the 2,000-entry stack cleanly.
    std::string line = "/c0/v1";
    // The line ends up with 1,201 numbers and 1,200 commas, 2,401 symbols in total, which is more
    // than the stack can hold. Keep the count well above 1,000 or the limit is no longer reached.
    for (int i = 0; i < 1200; ++i) line += ",1";
    ParseResult r = parseTyped(line + " show ");
    EXPECT_FALSE(r.accepted);
    EXPECT_EQ(r.output, errorOutput("memory exhausted"));
}
