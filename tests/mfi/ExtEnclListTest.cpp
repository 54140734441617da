// The enclosure lists over a scripted classic list: partner paths folded or kept, the complete list.
#include <gtest/gtest.h>

#include "mfi/ExtEnclList.h"
#include "mfi/PdFixture.h"

namespace pdtest {
namespace {

using Enclosures = PdFixture;

VX_ENCL_ENTRY entry(uint16_t id, uint8_t connector) {
    VX_ENCL_ENTRY e;
    std::memset(&e, 0, sizeof(e));
    e.deviceId = id;
    e.slotCount = 12;
    e.connectorIndex = connector;
    e.enclType = 2;
    return e;
}

// The status of a look-up is not checked; id starts at 0 for every index, so a failed look-up
// shows as 0 in the result and not as the id before it.
std::vector<uint16_t> ids(const ExtEnclList* list, bool complete) {
    std::vector<uint16_t> out;
    uint8_t n = complete ? list->getCompleteCount() : list->getCount();
    for (uint8_t i = 0; i < n; ++i) {
        uint16_t id = 0;
        complete ? list->getCompleteEnclDeviceId(i, &id) : list->getEnclDeviceId(i, &id);
        out.push_back(id);
    }
    return out;
}

// Folding is judged on the short list. With 252 on connector 1 and 253 on connector 0, the pair
// shrinks to {253} when partner ids are supported and keepBoth is 0.
TEST_F(Enclosures, PartnerPathsAreFoldedUnlessBothAreAskedFor) {
    struct Case {
        const char* what;
        std::vector<VX_ENCL_ENTRY> entries;
        uint8_t partnerIds, keepBoth;
        std::vector<uint16_t> listed;
    } cases[] = {
        {"the smaller connector index stays", {entry(252, 1), entry(253, 0)}, 1, 0, {253}},
        {"both paths when asked", {entry(252, 1), entry(253, 0)}, 1, 1, {252, 253}},
        {"equal connectors: the smaller id", {entry(253, 0), entry(252, 0)}, 1, 0, {252}},
        {"no partner-id support keeps both", {entry(252, 1), entry(253, 0)}, 0, 0, {252, 253}},
        {"an entry already 0xFFFF is left out", {entry(0xFFFF, 0), entry(254, 2)}, 1, 0, {254}},
    };
    // Each id names the other, so the pair is known from whichever path is met first.
    enclosures.partners = {{252, 253}, {253, 252}};
    for (const Case& c : cases) {
        enclosures.entries = c.entries;
        answers.partnerIds = c.partnerIds;
        RaidManager::releaseAll();
        ExtEnclList* list = ExtEnclList::getInstance(&controller);
        ASSERT_EQ(0, list->extractEnclosureList(&controller, c.keepBoth)) << c.what;
        EXPECT_EQ(c.listed, ids(list, false)) << c.what;
        // The complete list is neither folded nor filtered: the case with 0xFFFF lists one id
        // above but must still count two entries here.
        ASSERT_EQ(0, list->extractCompleteEnclosureList(&controller)) << c.what;
        EXPECT_EQ(c.entries.size(), ids(list, true).size()) << c.what;
        const uint8_t* first = nullptr;
        list->getCompleteEnclEntry(0, &first);
        ASSERT_NE(nullptr, first);
        EXPECT_EQ(0, first[15]) << "no subtype on the classic lists";
        // Beyond the count there is no entry.
        const uint8_t* beyond = first;
        // The pointer is non-null before the call, so the null checked next can only come from the
        // call itself.
        list->getCompleteEnclEntry(list->getCompleteCount(), &beyond);
        EXPECT_EQ(nullptr, beyond);
    }
}

}  // namespace
}  // namespace pdtest
