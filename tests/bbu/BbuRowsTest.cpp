// The battery rows of the controller reports, over the simulated host: the row's members, no unit
// counted as success, and a failing read that neither prints nor cuts the report short.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "commands/common/BbuSummary.h"
#include "dispatch/CpController.h"
#include "document/json/Json.h"
#include "firmware/DcmdOpcodes.h"
#include "mfi/SimSource.h"
#include "model/Adapter.h"

namespace {

using Host = simsrc::json;

// Keeps the object's iteration order, so comparing the result checks the order of the members as
// well as their presence.
std::vector<std::string> names(const json::Object& o) {
    std::vector<std::string> n;
    for (const auto& m : o) n.push_back(m.name);
    return n;
}

// The cast is unchecked: the named member must exist and hold a string.
std::string text(const json::Object& o, const std::string& name) {
    return static_cast<const json::String&>(o[name]).getValue();
}

class BbuRows : public simsrc::SimSource {
protected:
    // The rows of a controller report over the model's own Adapter; stdout must stay empty.
    int rowsOf(const Host& battery, std::vector<Host> faults, json::Object& out) {
        // A null battery leaves the controller description without a "battery" entry, which is how
        // a test asks for a controller with no unit.
        Host c = simsrc::raidController({});
        if (!battery.is_null()) c["battery"] = battery;
        start(simsrc::host(c, faults));
        Adapter* adapter = nullptr;
        // An ASSERT macro returns from a void function and so cannot be used in this helper, which
        // returns the status. A failure here is recorded and the run goes on.
        EXPECT_EQ(0, model()->getAdapter(&adapter));
        CpController cp(controller.get(), nullptr);
        // Capturing starts after the host and model are set up, so only output from the report
        // rows themselves counts.
        testing::internal::CaptureStdout();
        int status = bbu::controllerReportRows(&cp, adapter, out);
        EXPECT_EQ("", testing::internal::GetCapturedStdout());
        return status;
    }
};

// The 49 retention hours lie just over the 48 that can be shown exactly, so the row reads "48
// hours +". Day 5, month 3, year 2019 comes out zero-padded as 2019/03/05.
const Host kBattery = {{"type", 4},
                       {"temperature", 28},
                       {"retentionHours", 49},
                       {"autoLearnMode", 1},
                       {"design", {{"day", 5}, {"month", 3}, {"year", 2019}, {"designMode", 0}}}};

TEST_F(BbuRows, OneRowWithTheSummaryMembers) {
    json::Object out;
    EXPECT_EQ(0, rowsOf(kBattery, {}, out));
    ASSERT_EQ((std::vector<std::string>{"BBU_Info"}), names(out));
    const json::Array& rows = out["BBU_Info"];
    ASSERT_EQ(1u, rows.size());
    // A reference into the document, valid as long as out lives.
    const json::Object& row = rows[0];
    EXPECT_EQ((std::vector<std::string>{"Model", "State", "RetentionTime", "Temp", "Mode", "MfgDate", "Next Learn"}),
              names(row));
    EXPECT_EQ("48 hours +", text(row, "RetentionTime"));
    EXPECT_EQ("2019/03/05", text(row, "MfgDate"));
    EXPECT_EQ("None", text(row, "Next Learn"));
}

TEST_F(BbuRows, NoUnitIsSuccessWithoutRows) {
    json::Object out;
    EXPECT_EQ(0, rowsOf(nullptr, {}, out));
    EXPECT_TRUE(out.empty());
    json::Object notSupported;
    // Here a battery is described, but its status read answers 1. That is treated like an absent
    // unit: status 0 and no BBU_Info member, not even an empty array.
    EXPECT_EQ(0, rowsOf(kBattery, {simsrc::dcmdFault(VX_DCMD_BBU_GET_STATUS, 1)}, notSupported));
    EXPECT_TRUE(notSupported.empty());
}

TEST_F(BbuRows, AFailingReadLeavesItsMemberOutAndReturnsItsStatus) {
    json::Object out;
    // Unlike the answer 1 above, 3 is a real failure and becomes the return status. The row is
    // still added, and only "Next Learn", the member missing from the expected list, is lost.
    EXPECT_EQ(3, rowsOf(kBattery, {simsrc::dcmdFault(VX_DCMD_BBU_GET_PROPERTIES, 3)}, out));
    const json::Array& rows = out["BBU_Info"];
    ASSERT_EQ(1u, rows.size());
    EXPECT_EQ((std::vector<std::string>{"Model", "State", "RetentionTime", "Temp", "Mode", "MfgDate"}), names(rows[0]));
}

}  // namespace
