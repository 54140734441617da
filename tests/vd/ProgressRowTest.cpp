// Progress rows of the VD show: operation, percentage, status and the time-left estimate.
#include <gtest/gtest.h>

#include <string>

#include "commands/vd/ShowVdInfoCp.h"
#include "commands/vd/StartVdOpCp.h"
#include "document/json/Json.h"

namespace {

std::string text(const json::Object& row, const char* member) {
    json::Object::const_iterator it = row.find(member);
    if (it == row.end()) return "<none>";
    const json::UnknownElement& e = it->element;
    // A number reads as an empty text.
    const json::String& s = e;
    if (!s.getValue().empty()) return s.getValue();
    const json::Integer& n = e;
    return std::to_string(n.getValue());
}

std::string timeLeft(uint16_t p, uint16_t elapsed, bool pit) {
    char buffer[128] = {};
    ShowVdInfoCp::formatEstimatedTimeLeft(p, elapsed, pit, buffer, sizeof(buffer));
    return buffer;
}

TEST(ProgressRow, TimeLeftEstimates) {
    struct Case {
        // Progress is a share of 65535. At 0x8000 after 600 seconds the whole run takes 600 *
        // 65535 / 32768, about 1199.98 seconds; less the 600 spent, that leaves just under 600, so
        // the text says 9 minutes, not 10.
        uint16_t progress, elapsed;
        // When true, elapsed acts as the seconds per percent: at progress 0, 100 * 60 = 6000
        // seconds, or 1 hour 40 minutes. That is why progress 0 has an estimate here but gives "-"
        // otherwise.
        bool pointInTime;
        const char* text;
    } cases[] = {
        {0x8000, 600, false, "9 Minutes"},
        {0x8000, 30, true, "24 Minutes"},
        {13107, 7200, false, "8 Hours 0 Minutes"},
        {3277, 60000, false, "13 Days 4 Hours 38 Minutes"},
        {65534, 10, false, "0 Seconds"},
        {65534, 10, true, "0 Seconds"},
        // Nothing done yet: no basis for an estimate.
        {0, 600, false, "-"},
        {0, 60, true, "1 Hours 40 Minutes"},
        // Beyond 2^31 seconds the days still count up instead of wrapping.
        {1, 65535, false, "49707 Days 23 Hours 51 Minutes"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.progress);
        // The largest case is 65535 * 65535 - 65535 = 4294770690 seconds, which still fits in 32
        // unsigned bits but not in a signed int.
        EXPECT_EQ(c.text, timeLeft(c.progress, c.elapsed, c.pointInTime));
    }
}

TEST(ProgressRow, RowsByOperationAndWords) {
    struct Case {
        uint8_t op;
        // The slot word holds progress in its low half and elapsed seconds in its high half:
        // 0x000A3333 is 10 seconds at 13107, a fifth done, so 50 - 10 = 40 seconds remain.
        uint32_t active, paused, slotWord;
        int slot;
        const char* operation;
        // The percentage is cut, not rounded: 0xFFFE still shows 99, and 0xFFFF gives 100 and
        // "Completed" although the active bit is set.
        const char* percent;
        const char* status;
        const char* left;
    } cases[] = {
        {ShowVdInfoCp::OP_INIT, 0x04, 0, 0x02588000, 3, "INIT", "50", "In progress", "9 Minutes"},
        {ShowVdInfoCp::OP_CC, 0x01, 0, 0x0000FFFF, 1, "CC", "100", "Completed", "-"},
        {ShowVdInfoCp::OP_CC, 0, 0x01, 0x00008000, 1, "CC", "-", "Paused", "-"},
        {ShowVdInfoCp::OP_BGI, 0x01, 0, 0x00008000, 2, "BGI", "-", "Not in progress", "-"},
        // Initialisation and erase have no paused state.
        {ShowVdInfoCp::OP_INIT, 0, 0x04, 0x00008000, 3, "INIT", "-", "Not in progress", "-"},
        {ShowVdInfoCp::OP_ERASE, 0, 0x10, 0x00008000, 1, "ERASE", "-", "Not in progress", "-"},
        // Erase reads the consistency-check slot.
        {ShowVdInfoCp::OP_ERASE, 0x10, 0, 0x00008000, 1, "ERASE", "50", "In progress", "0 Seconds"},
        {ShowVdInfoCp::OP_MIGRATE, 0x08, 0, 0x000A3333, 4, "Migrate", "20", "In progress", "40 Seconds"},
        {ShowVdInfoCp::OP_CC, 0x01, 0, 0x0000FFFE, 1, "CC", "99", "In progress", "0 Seconds"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.operation) + " " + c.status);
        uint32_t words[9] = {};
        // An operation looks only at its own bit: 0x01 belongs to CC, so the BGI row with that bit
        // reads "Not in progress" and hides the progress in its slot.
        words[0] = c.active;
        words[6] = c.paused;
        words[c.slot] = c.slotWord;
        json::Object row;
        ShowVdInfoCp::showVdOpProgress(3, words, c.op, row, false, true, false);
        EXPECT_EQ("3", text(row, "VD"));
        EXPECT_EQ(c.operation, text(row, "Operation"));
        EXPECT_EQ(c.percent, text(row, "Progress%"));
        EXPECT_EQ(c.status, text(row, "Status"));
        EXPECT_EQ(c.left, text(row, "Estimated Time Left"));
    }
    uint32_t words[9] = {};
    json::Object jbod, epd;
    // With the sixth argument false the id is not filed under "VD"; the last one then chooses
    // between "JBOD" and "EPD".
    ShowVdInfoCp::showVdOpProgress(4, words, ShowVdInfoCp::OP_INIT, jbod, false, false, false);
    ShowVdInfoCp::showVdOpProgress(4, words, ShowVdInfoCp::OP_INIT, epd, false, false, true);
    EXPECT_EQ("4", text(jbod, "JBOD"));
    EXPECT_EQ("4", text(epd, "EPD"));
}

// One to eight digits are accepted and a short text fills the low bits, so "1" is 0x01; a ninth
// digit is refused.
TEST(ErasePattern, BinaryDigitsOnly) {
    struct Case {
        const char* text;
        bool ok;
        uint8_t value;
    } cases[] = {{"10101010", true, 0xAA}, {"1", true, 0x01}, {"01010101", true, 0x55}, {"0", true, 0},
                 {"101010101", false, 0},  {"", false, 0},    {"12", false, 0},         {"1a", false, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // 0xEE equals none of the expected values, so a success that writes nothing is noticed.
        uint8_t value = 0xEE;
        EXPECT_EQ(c.ok, StartVdOpCp::readErasePattern(c.text, &value));
        if (c.ok) {
            EXPECT_EQ(c.value, value);
        }
    }
}

}  // namespace
