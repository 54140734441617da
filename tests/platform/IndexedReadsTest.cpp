// The simulated firmware's indexed reads: inside a read-only handler every look-up and every record
// answers as the walk over the state does, down to odd shapes a walk still copes with, and a state
// changed between handlers is seen by the next one.
#include <gtest/gtest.h>

#include <cstring>
#include <iterator>
#include <string_view>
#include <vector>

#include "platform/simcore/StateFile.h"
#include "platform/simfw/Index.h"
#include "platform/simfw/Members.h"
#include "platform/simfw/Model.h"

namespace {

using simfw::json;

// Ids as numbers and as texts, an enclosure listed twice, a missing member and a member without an
// id, an LD exposed as a JBOD, global and dedicated spares, a foreign configuration, and items a
// walk skips (no object, no key).
json controller() {
    return json::parse(R"({"id": 0,
      "enclosures": [{"deviceId": 252, "slots": 8, "vendor": "FIRST"}, {"deviceId": 252, "vendor": "SECOND"},
                     {"deviceId": "0xFB", "slots": 4}],
      "drives": [
        {"deviceId": 0, "seqNum": 3, "enclosure": 252, "slot": 0, "state": "online", "sizeBlocks": 1000000},
        {"deviceId": "0x1", "seqNum": 1, "enclosure": 252, "slot": 1, "state": "online", "sizeBlocks": 1000000},
        {"deviceId": 2, "enclosure": 252, "slot": 2, "state": "rebuild", "sizeBlocks": 1000000},
        {"deviceId": 3, "enclosure": 252, "slot": 3, "state": "online", "sizeBlocks": 2000000},
        {"deviceId": 4, "enclosure": 251, "slot": 0, "state": "hotSpare", "sizeBlocks": 1000000},
        {"deviceId": 5, "enclosure": 251, "slot": 1, "state": "hotSpare", "sizeBlocks": 1000000},
        {"deviceId": 6, "enclosure": 251, "slot": 2, "state": "jbod", "sizeBlocks": 1000000},
        {"deviceId": 7, "state": "unconfiguredGood", "sizeBlocks": 1000000, "epd": 1},
        {"deviceId": 9, "state": "unconfiguredGood", "sizeBlocks": 1000000},
        {"seqNum": 1}, 17, {"deviceId": -1}],
      "arrays": [
        {"ref": 0, "sizeBlocks": 999424, "drives": [{"deviceId": 0}, {"deviceId": "1"}, {"missing": true}]},
        {"ref": "0x1", "sizeBlocks": 999424, "drives": [{"deviceId": 2}, {"deviceId": 3}]},
        {"ref": 2, "sizeBlocks": 999424, "drives": [{"deviceId": 6, "missing": false}, {}]},
        "stray"],
      "logicalDrives": [
        {"targetId": 0, "seqNum": 1, "raid": {"primary": 5}, "spans": [{"array": 0, "blocks": 999424}]},
        {"targetId": "0x7", "raid": {"primary": 1}, "flashVd": 4, "spans": [{"array": 1, "blocks": 999424}]},
        {"targetId": 9, "raid": {"primary": 0}, "sscdType": 1,
         "spans": [{"array": 2, "blocks": 500000}, {"array": 0, "startBlock": 500000, "blocks": 100}]}],
      "spares": [{"deviceId": 4}, {"deviceId": "5", "dedicatedTo": [1]}],
      "foreignConfigs": [{"arrays": [{"ref": 0, "drives": [{"deviceId": 9}, {"missing": true}]}],
                          "spares": [{"deviceId": 7}]}]})");
}

// What the look-ups and records answer for the controller, in one list of bytes and pointers.
struct Answers {
    std::vector<const json*> found;
    std::vector<uint8_t> bytes;

    void add(const void* p, size_t n) {
        const uint8_t* b = static_cast<const uint8_t*>(p);
        bytes.insert(bytes.end(), b, b + n);
    }
};

Answers answers(json& ctrl) {
    const json& c = ctrl;
    Answers a;
    const uint32_t ids[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 17, 251, 252, 0xFFFF, 0xFFFFFFFF};
    for (uint32_t id : ids) {
        a.found.push_back(simfw::findDrive(ctrl, id));
        a.found.push_back(simfw::findDrive(c, id));
        a.found.push_back(simfw::findEnclosure(ctrl, id));
        a.found.push_back(simfw::findArray(ctrl, id));
        a.found.push_back(simfw::findArray(c, id));
        a.found.push_back(simfw::findLd(ctrl, id));
        a.found.push_back(simfw::findSpare(ctrl, id));
        a.found.push_back(simfw::findSpare(c, id));
        a.found.push_back(simfw::arrayOfDrive(c, id));
        const json* d = simfw::findDrive(c, id);
        if (d != nullptr) {
            _VX_PD_INFO info;
            simfw::buildPdInfo(c, *d, &info);
            a.add(&info, sizeof(info));
            const uint8_t flags = simfw::driveTypeFlags(c, *d);
            a.add(&flags, 1);
        }
    }
    for (const json& ld : ctrl["logicalDrives"]) {
        VX_LD_INFO info;
        simfw::buildLdInfo(c, ld, &info);
        a.add(&info, sizeof(info));
        const uint8_t state = simfw::ldState(c, ld);
        a.add(&state, 1);
    }
    const std::vector<uint8_t> config = simfw::buildConfig(c);
    a.bytes.insert(a.bytes.end(), config.begin(), config.end());
    return a;
}

TEST(IndexedReads, AnswerAsTheWalkDoes) {
    json ctrl = controller();
    simfw::dropIndexes();
    const Answers walked = answers(ctrl);
    ASSERT_NE(nullptr, simfw::findEnclosure(ctrl, 252));
    EXPECT_EQ("FIRST", (*simfw::findEnclosure(ctrl, 252))["vendor"]);
    {
        simfw::IndexedReads reads(ctrl);
        ASSERT_NE(nullptr, simfw::indexOf(ctrl));
        const Answers indexed = answers(ctrl);
        EXPECT_EQ(walked.found, indexed.found);
        EXPECT_EQ(walked.bytes, indexed.bytes);
        // Another object of the same shape (a view a handler builds) is walked.
        json view = controller();
        EXPECT_EQ(nullptr, simfw::indexOf(view));
        EXPECT_EQ(&view["drives"][0], simfw::findDrive(view, 0));
    }
    EXPECT_EQ(nullptr, simfw::indexOf(ctrl));
    simfw::dropIndexes();
}

TEST(IndexedReads, AChangedStateIsSeenOnceTheIndexesAreDropped) {
    json ctrl = controller();
    simfw::dropIndexes();
    {
        simfw::IndexedReads reads(ctrl);
        EXPECT_EQ(nullptr, simfw::findDrive(ctrl, 8));
        EXPECT_EQ(nullptr, simfw::arrayOfDrive(ctrl, 9));
    }
    // What a handler that changes the state does: a drive comes, a missing member is replaced.
    ctrl["drives"].push_back({{"deviceId", 8}, {"state", "online"}, {"sizeBlocks", 1000000}});
    ctrl["arrays"][0]["drives"][2] = {{"deviceId", 8}};
    simfw::dropIndexes();
    {
        simfw::IndexedReads reads(ctrl);
        ASSERT_NE(nullptr, simfw::findDrive(ctrl, 8));
        EXPECT_EQ(8u, (*simfw::findDrive(ctrl, 8))["deviceId"]);
        EXPECT_EQ(&ctrl["arrays"][0], simfw::arrayOfDrive(ctrl, 8));
    }
    const Answers walked = answers(ctrl);
    simfw::IndexedReads reads(ctrl);
    const Answers indexed = answers(ctrl);
    EXPECT_EQ(walked.bytes, indexed.bytes);
    simfw::dropIndexes();
}

// Members taken in one walk over an object are those a search finds: names that begin others,
// names the object lacks before, between and after its keys, and values that are no object.
TEST(IndexedReads, MembersFoundInOneWalkAreThoseASearchFinds) {
    static constexpr std::string_view names[] = {"",           "a",           "media", "mediaErrors", "sas",
                                                 "sasAddress", "sasAddress2", "slot",  "zz"};
    static_assert(simfw::inKeyOrder(names, std::size(names)), "names in key order");
    const json objects[] = {
        json::parse(R"({"": 0, "a": 1, "ab": 2, "media": "SSD", "mediaErrors": "0x3", "sasAddress2": 5,
                        "slot": 1, "x": 0, "zz": 7})"),
        json::parse(R"({"B": 0, "b": 1, "mediaE": 2, "sasAddress": 3, "zzz": 4})"),
        json::parse(R"({"zz": 1})"),
        json::object(),
        json::array({1, 2}),
        json(17)};
    for (const json& object : objects) {
        const json* found[std::size(names)];
        simfw::findMembers(object, names, std::size(names), found);
        for (size_t i = 0; i < std::size(names); ++i)
            EXPECT_EQ(simcore::findMember(object, names[i]), found[i]) << object.dump() << " \"" << names[i] << '"';
    }
}

}  // namespace
