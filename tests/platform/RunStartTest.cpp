// The start of a run through the stand-in library: a state with nothing for the start to act on is
// parsed only when a packet needs it, one with fault rules, a clock or operations is acted on at
// once, and records kept between reads follow every change the state takes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "firmware/DcmdOpcodes.h"
#include "firmware/FwStatus.h"
#include "firmware/PdInfo.h"
#include "platform/LibraryFixture.h"

namespace {

class RunStart : public LibraryFixture {
protected:
    int send(QxLibCmdParam p) { return entry(&p); }
    int start() { return send(packet(0, 0, 0)); }
    int finish() { return send(packet(0, 9, 0)); }
    int controllers() {
        uint8_t list[260] = {};
        QxLibCmdParam p = packet(0, 3, 0, list, sizeof(list));
        return entry(&p) == 0 ? list[0] : -1;
    }
    int read(uint32_t ctrl, uint32_t opcode, void* data, uint32_t length, uint32_t w0 = 0) {
        QX_DCMD_INPUT_S in;
        std::memset(&in, 0, sizeof(in));
        in.dataLength = length;
        in.opcode = opcode;
        in.direction = 2;
        in.mbox[0] = w0;
        in.pData = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(data));
        return send(packet(6, 3, ctrl, &in, sizeof(in)));
    }
    uint16_t driveState(uint32_t ctrl, uint16_t device) {
        _VX_PD_INFO info{};
        EXPECT_EQ(0, read(ctrl, VX_DCMD_PD_GET_INFO, &info, sizeof(info), device));
        return info.fwState;
    }
};

// A RAID 1 over drives 0 and 1 whose drive 1 rebuilds for 20 seconds from the clock's start, and a
// free drive 2.
const char kRebuilding[] = R"({"controllers": [{"id": 3,
   "drives": [{"deviceId": 0, "seqNum": 1, "slot": 0, "state": "online", "sizeBlocks": 1000000},
              {"deviceId": 2, "seqNum": 1, "slot": 2, "state": "unconfiguredGood", "sizeBlocks": 1000000},
              {"deviceId": 1, "seqNum": 1, "slot": 1, "state": "rebuild", "sizeBlocks": 1000000,
               "ops": {"rebuild": {"progress": 0, "seconds": 0,
                                   "timing": {"startedAt": 1000000000, "from": 0, "secondsFrom": 0,
                                              "duration": 20}}}}],
   "arrays": [{"ref": 0, "sizeBlocks": 999424, "drives": [{"deviceId": 0}, {"deviceId": 1}]}],
   "logicalDrives": [{"targetId": 0, "seqNum": 1, "raid": {"primary": 1},
                      "spans": [{"array": 0, "startBlock": 0, "blocks": 999424}]}]}],
 CLOCK})";

std::string withClock(const std::string& clock) {
    std::string text = kRebuilding;
    text.replace(text.find("CLOCK"), 5, clock);
    return text;
}

TEST_F(RunStart, AStateWithNothingToActOnIsReadWhenAPacketNeedsIt) {
    // A key twice: refused, but only once a packet asks for the state.
    const std::string text = R"({"controllers": [{"id": 7, "id": 8}], "faults": []})";
    std::ofstream(statePath) << text;
    testing::internal::CaptureStderr();
    EXPECT_EQ(0, start());
    EXPECT_EQ(0, finish());
    EXPECT_EQ("", testing::internal::GetCapturedStderr());
    testing::internal::CaptureStderr();
    EXPECT_EQ(0, start());
    EXPECT_EQ(-1, controllers());  // refused
    EXPECT_EQ(0, finish());
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(1, std::count(err.begin(), err.end(), '\n')) << err;
    EXPECT_NE(std::string::npos, err.find("appears twice")) << err;
    EXPECT_EQ(text, readFile(statePath));
}

TEST_F(RunStart, WhatTheStartActsOnIsFoundInTheText) {
    const struct Case {
        const char* what;
        std::string text;
        int startStatus, finishStatus;
        const char* written;  // in the file after the run; null: the file stays as it was
    } cases[] = {
        {"a rule on the exit", R"({"controllers": [], "faults": [{"type": 0, "cmd": 9, "status": 3, "count": 1}]})", 0,
         3, "\"count\": 0"},
        {"a rule on the start", R"({"controllers": [], "faults": [{"type": 0, "cmd": 0, "status": 5, "count": 1}]})", 5,
         0, "\"count\": 0"},
        {"a rule for every packet", R"({"controllers":[],"faults":[ {"status": 6, "count": 1} ]})", 6, 0,
         "\"count\": 0"},
        {"a stepped clock", R"({"controllers": [], "simClock": {"step": 10}})", 0, 0, "\"nowMs\""},
        {"a clock named with escapes", R"({"controllers": [], "sim\u0043lock": {"step": 10}})", 0, 0, "\"nowMs\""},
        {"an operation that ended", withClock(R"("faults": [])"), 0, 0, "Rebuild complete on"},
        {"a rebuild kept as its percent",
         R"({"controllers": [{"id": 1, "drives": [{"deviceId": 0, "state": "rebuild", "rebuildPercent": 25}]}]})", 0, 0,
         "\"timing\""},
        {"a patrol-read pass its drives have ended",
         R"({"controllers": [{"id": 1, "patrolReadStatus": {"state": 2, "passDrives": 1}, "drives": []}]})", 0, 0,
         "\"iterations\": 1"},
        {"nothing", R"({"controllers": [], "faults": [], "note": "simClock ops"})", 0, 0, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::ofstream(statePath) << c.text;
        EXPECT_EQ(c.startStatus, start());
        if (c.startStatus == 0) {
            EXPECT_EQ(c.finishStatus, finish());
            // A refused exit leaves the run open, with what it changed written: the next exit
            // ends it.
            if (c.finishStatus != 0) {
                EXPECT_NE(std::string::npos, readFile(statePath).find(c.written)) << readFile(statePath);
                EXPECT_EQ(0, finish());
            }
        }
        const std::string after = readFile(statePath);
        if (c.written == nullptr) {
            EXPECT_EQ(c.text, after);
        } else {
            EXPECT_NE(std::string::npos, after.find(c.written)) << after;
        }
    }
}

TEST_F(RunStart, KeptRecordsFollowEveryChangeBetweenReads) {
    // A fault rule pulls drive 2 before an LD read; a progress read moves the stepped clock past
    // the rebuild's end.
    std::ofstream(statePath) << withClock(
        R"("simClock": {"step": 30, "nowMs": 1000000000000},
           "faults": [{"opcode": 50462720, "driveState": "missing", "drive": 2, "count": 1}])");
    ASSERT_EQ(0, start());
    EXPECT_EQ(kPdUnconfiguredGood, driveState(3, 2));
    EXPECT_EQ(kPdRebuild, driveState(3, 1));
    uint8_t record[384] = {};
    EXPECT_EQ(0, read(3, VX_DCMD_LD_GET_INFO, record, sizeof(record), 0));
    _VX_PD_INFO info{};
    EXPECT_EQ(static_cast<int>(VX_STAT_DEVICE_NOT_FOUND), read(3, VX_DCMD_PD_GET_INFO, &info, sizeof(info), 2));
    EXPECT_EQ(kPdRebuild, driveState(3, 1));
    EXPECT_EQ(0, read(3, VX_DCMD_PD_GET_PROGRESS, record, 32, 1));
    EXPECT_EQ(kPdOnline, driveState(3, 1));
    EXPECT_EQ(kPdOnline, driveState(3, 0));
    EXPECT_EQ(0, finish());
}

}  // namespace
