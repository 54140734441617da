// The hot-spare block of a drive report.
#include <gtest/gtest.h>

#include <string>

#include "dispatch/SpareInfo.h"
#include "document/Resource.h"
#include "document/json/Object.h"
#include "model/Array.h"
#include "model/FakeHost.h"
#include "model/PhysicalDevice.h"
#include "model/RaidManager.h"
#include "model/Spare.h"

namespace {

// Checks the entries getPdSpareInfo writes for a dedicated spare, a global spare and an array
// member, which gets status 0 and an empty object. The helper reads one entry as text and returns
// a marker for an absent one, so that absence can be compared like a value. A last step repeats
// the global spare under the alternative terminology.
std::string text(const json::Object& info, const char* name) {
    json::Object::const_iterator it = info.find(name);
    if (it == info.end()) return "<none>";
    json::UnknownElement::const_toStringVisitor v;
    it->element.accept(v);
    return v.text;
}

TEST(SpareInfo, GlobalAndDedicatedBlocks) {
    // Arrays 0 (missing: no reference number), 3 and 5; drive 9 dedicated to all three,
    // drive 10 a global spare.
    fake::HostDesc host = fake::raid5Host(1500, 2000);
    host.arrays[0].missing = 1;
    fake::ArrayDesc a = host.arrays[0];
    a.missing = 0;
    a.drives = {};
    a.ref = 3;
    host.arrays.push_back(a);
    a.ref = 5;
    host.arrays.push_back(a);
    fake::DriveDesc d = host.drives[0];
    d.id = 9;
    d.state = 2;
    host.drives.push_back(d);
    d.id = 10;
    host.drives.push_back(d);
    // Spares name arrays by position in host.arrays, whereas the report prints reference numbers:
    // positions 0, 1 and 2 become "3, 5", because the missing array at position 0 is left out.
    host.spares = {fake::SpareDesc{9, {0, 1, 2}, 1, 0}, fake::SpareDesc{10, {}, 0, 1}};
    fake::TestController ctl;
    RaidManager* m = fake::refreshedModel(&ctl.controller, &host);

    json::Object dedicated, global, none;
    ASSERT_EQ(0, getPdSpareInfo(m->getPd(static_cast<uint16_t>(9)), dedicated));
    EXPECT_EQ("Dedicated Hot Spare", text(dedicated, "Type"));
    EXPECT_EQ("Yes", text(dedicated, "Enclosure Affinity"));
    EXPECT_EQ("No", text(dedicated, "Revertible"));
    EXPECT_EQ("3, 5", text(dedicated, "Dedicated Array(s)"));
    ASSERT_EQ(0, getPdSpareInfo(m->getPd(static_cast<uint16_t>(10)), global));
    EXPECT_EQ("Global Hot Spare", text(global, "Type"));
    EXPECT_EQ("Yes", text(global, "Revertible"));
    EXPECT_EQ("<none>", text(global, "Dedicated Array(s)"));
    ASSERT_EQ(0, getPdSpareInfo(m->getPd(static_cast<uint16_t>(1)), none));
    EXPECT_TRUE(none.empty());

    // The terminology sits in a shared instance, so it must be set back to 0 below, or later tests
    // in this process would read the alternative wording.
    Resource::getInstance()->setTerminology(Resource::kAlternativeSet);
    json::Object other;
    getPdSpareInfo(m->getPd(static_cast<uint16_t>(10)), other);
    EXPECT_EQ("Global Spare", text(other, "Type"));
    Resource::getInstance()->setTerminology(0);
    fake::resetModels();
}

}  // namespace
