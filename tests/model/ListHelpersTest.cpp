// Drive, VD and drive-group selection of the RAID-family processors over a fake model.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "command/CmdObject.h"
#include "command/KeyValueQuery.h"
#include "command/TokenIds.h"
#include "dispatch/DriveListCp.h"
#include "document/json/Array.h"
#include "document/json/Object.h"
#include "document/json/Visitor.h"
#include "model/EnclSlotId.h"
#include "model/FakeHost.h"
#include "model/PhysicalDevice.h"
#include "model/RaidManager.h"
#include "model/VirtualDisk.h"
#include "output/CtPrint.h"
#include "output/OutputFlags.h"
#include "output/OutputSink.h"

namespace {

using fake::DriveDesc;
using fake::HostDesc;

// A processor over the fake model whose controller reports the given enclosures.
struct Probe : DriveListCp {
    using VWCliRootCp::detailedStatusRows;
    std::vector<uint16_t> complete, listed;
    int32_t getEnclosureIds(CpController*, std::vector<uint16_t>* c, std::vector<uint16_t>* l) override {
        *c = complete;
        *l = listed;
        return 0;
    }
};

// Cell text with integers as signed numbers.
struct CellText : json::ConstVisitor {
    std::string text;
    void visit(const json::Array&) override {}
    void visit(const json::Object&) override {}
    void visit(const json::TrivialType_T<long>& v) override { text = std::to_string(v.getValue()); }
    void visit(const json::TrivialType_T<unsigned long long>& v) override { text = std::to_string(v.getValue()); }
    void visit(const json::TrivialType_T<std::string>& v) override { text = v.getValue(); }
    void visit(const json::TrivialType_T<bool>& v) override { text = v.getValue() ? "true" : "false"; }
    void visit(const json::Null&) override {}
};

std::string cell(const json::UnknownElement& e) {
    CellText v;
    e.accept(v);
    return v.text;
}

// Drive rows as "path:status:code:message".
std::vector<std::string> rowsOf(const json::Array& rows) {
    std::vector<std::string> out;
    for (size_t i = 0; i < rows.size(); ++i) {
        const json::Object& row = rows[i];
        std::string text;
        for (json::Object::const_iterator it = row.begin(); it != row.end(); ++it)
            text += (text.empty() ? "" : ":") + cell(it->element);
        out.push_back(text);
    }
    return out;
}

class ListHelpers : public ::testing::Test {
protected:
    void SetUp() override {
        initOutput();
        CtPrint::getInstance()->setPrintFlags(CtPrint::kConsole);
        setGlobalOutputFormat(kOutputJson);
        VWCliRootCp::startCommandContext();
        VWCliRootCp::currentCtrlIndex = 0;
        // Enclosure 8 slots 0..2 online, slot 4 unconfigured; slot 5 direct attached.
        host = fake::raid5Host(1500, 2000);
        DriveDesc d;
        d.id = 4;
        d.slot = 4;
        host.drives.push_back(d);
        d.id = 5;
        d.encl = 0xFFFF;
        d.slot = 5;
        host.drives.push_back(d);
        VWCliRootCp::currentRaidManager = fake::refreshedModel(&ctl.controller, &host);
        probe.complete = {8, 10};
        probe.listed = {8};
    }
    void TearDown() override {
        VWCliRootCp::currentRaidManager = nullptr;
        fake::resetModels();
    }
    CmdObject* command(std::vector<std::pair<uint16_t, std::string>> options) {
        cmd.reset(new CmdObject);
        for (auto& o : options) {
            values.emplace_back(new KeyValue(o.first, o.second));
            cmd->getKeyValueList()->add(values.back().get());
        }
        return cmd.get();
    }
    std::vector<uint8_t> slots(ArrayList<PhysicalDevice*>& list) {
        std::vector<uint8_t> out;
        for (uint16_t i = 0; i < list.getCount(); ++i) {
            uint8_t slot = 0;
            list.get(i)->getSlotNumber(&slot);
            out.push_back(slot);
        }
        return out;
    }
    int extract(std::vector<std::pair<uint16_t, std::string>> options, ArrayList<PhysicalDevice*>& out,
                List<EnclSlotId*>* missing = nullptr) {
        testing::internal::CaptureStdout();
        int result = probe.extractDriveList(nullptr, command(options), &out, missing);
        printed = testing::internal::GetCapturedStdout();
        return result;
    }
    fake::TestController ctl;
    HostDesc host;
    Probe probe;
    std::unique_ptr<CmdObject> cmd;
    std::vector<std::unique_ptr<KeyValue>> values;
    std::string printed;
};

TEST_F(ListHelpers, EnclosureSlotsComeBackSortedWithRowsForEmptySlots) {
    ArrayList<PhysicalDevice*> out;
    EXPECT_EQ(0,
              extract({{TOKEN_OBJ_ENCLOSURE, "8"}, {TOKEN_OBJ_SLOT, "4"}, {TOKEN_OBJ_SLOT, "3"}, {TOKEN_OBJ_SLOT, "1"}},
                      out));
    EXPECT_EQ((std::vector<uint8_t>{1, 4}), slots(out));
    EXPECT_EQ((std::vector<std::string>{"/c0/e8/s3:Failure:-1:Drive not found"}), rowsOf(*probe.detailedStatusRows));
    EXPECT_TRUE(printed.empty());
}

TEST_F(ListHelpers, AllSlotsOfAMissingEnclosureAndAllEnclosures) {
    ArrayList<PhysicalDevice*> out;
    EXPECT_EQ(0, extract({{TOKEN_OBJ_ENCLOSURE, "9"}, {TOKEN_OBJ_ENCLOSURE, "8"}, {TOKEN_OBJ_SLOT, "705"}}, out));
    EXPECT_EQ((std::vector<uint8_t>{0, 1, 2, 4}), slots(out));
    EXPECT_EQ((std::vector<std::string>{"/c0/e9/sALL:Failure:-1:Enclosure 9 not found"}),
              rowsOf(*probe.detailedStatusRows));
    ArrayList<PhysicalDevice*> all;
    EXPECT_EQ(0, extract({{TOKEN_OBJ_ENCLOSURE, "705"}, {TOKEN_OBJ_SLOT, "0"}}, all));
    EXPECT_EQ((std::vector<uint8_t>{0}), slots(all));
}

TEST_F(ListHelpers, DirectAttachedSlotNotFound) {
    ArrayList<PhysicalDevice*> out;
    EXPECT_EQ(-1, extract({{TOKEN_OBJ_ENCLOSURE, "65535"}, {TOKEN_OBJ_SLOT, "7"}}, out));
    EXPECT_EQ((std::vector<std::string>{"/c0/s7:Failure:-1:Drive not found"}), rowsOf(*probe.detailedStatusRows));
    EXPECT_NE(std::string::npos, printed.find("No drive found!"));
    ArrayList<PhysicalDevice*> found;
    RaidManager* model = VWCliRootCp::currentRaidManager;
    VWCliRootCp::startCommandContext();
    VWCliRootCp::currentRaidManager = model;
    EXPECT_EQ(0, extract({{TOKEN_OBJ_ENCLOSURE, "65535"}, {TOKEN_OBJ_SLOT, "5"}}, found));
    EXPECT_EQ((std::vector<uint8_t>{5}), slots(found));
}

TEST_F(ListHelpers, ErrorCounterCommandsCollectMissingDrivesInsteadOfRows) {
    ArrayList<PhysicalDevice*> out;
    struct Holder : List<EnclSlotId*> {
        std::vector<std::unique_ptr<EnclSlotId>> items;
        Holder() : List<EnclSlotId*>(0) {}
        EnclSlotId* get(uint16_t i) override { return items[i].get(); }
        List<EnclSlotId*>* add(EnclSlotId* item) override {
            items.emplace_back(item);
            ++count;
            return this;
        }
        void sort(int (*)(const void*, const void*)) override {}
        void remove(uint16_t) override {}
    } missing;
    EXPECT_EQ(-1, extract({{TOKEN_OBJ_ENCLOSURE, "8"},
                           {TOKEN_OBJ_SLOT, "4"},
                           {TOKEN_OBJ_SLOT, "3"},
                           {TOKEN_OBJ_SLOT, "0"},
                           {TOKEN_ERRORCOUNTERS, "1"}},
                          out, &missing));
    EXPECT_EQ((std::vector<uint8_t>{0, 4}), slots(out));
    EXPECT_EQ(0u, probe.detailedStatusRows->size());
    ASSERT_EQ(1u, missing.items.size());
    EXPECT_EQ(8, missing.items[0]->getEnclId());
    EXPECT_EQ(3, missing.items[0]->getSlotId());
    EXPECT_TRUE(printed.empty());
}

TEST_F(ListHelpers, LogicalDriveRows) {
    json::Object row;
    probe.crtDtldStatusForLdOp(3, "", 0, "ignored", row, true, false);
    json::Array one;
    one.append(row);
    EXPECT_EQ((std::vector<std::string>{"3:-:Success:0:-"}), rowsOf(one));
    ArrayList<VirtualDisk*>* vds = nullptr;
    ASSERT_EQ(0, VWCliRootCp::currentRaidManager->getVdList(&vds));
    EXPECT_EQ(0, probe.validateIsVDorEPD(vds->get(0), true, "Start CC", false, 0, false));
    EXPECT_EQ(-1, probe.validateIsVDorEPD(vds->get(0), false, "Start CC", false, 0, true));
    EXPECT_EQ((std::vector<std::string>{"0:Start CC:Failed:-1:Invalid EPD number"}), rowsOf(*probe.detailedStatusRows));
    EXPECT_EQ("", probe.getfwerrordescription(0));
    EXPECT_EQ("", probe.getfwerrordescription(255));
    EXPECT_NE("", probe.getfwerrordescription(1));
}

TEST_F(ListHelpers, NamedDrivesVdsAndGroups) {
    command({{TOKEN_OBJ_ENCLOSURE, "8"}, {TOKEN_OBJ_PD, "4"}, {TOKEN_OBJ_ENCLOSURE, "8"}, {TOKEN_OBJ_PD, "1"}});
    KeyValueQuery present(cmd->getKeyValueList());
    EXPECT_EQ(1, probe.GivenPdsValid(present));
    command({{TOKEN_OBJ_ENCLOSURE, "8"}, {TOKEN_OBJ_PD, "4"}, {TOKEN_OBJ_ENCLOSURE, "8"}, {TOKEN_OBJ_PD, "6"}});
    KeyValueQuery absent(cmd->getKeyValueList());
    EXPECT_EQ(0, probe.GivenPdsValid(absent));

    ArrayList<VirtualDisk*>* vds = nullptr;
    ASSERT_EQ(0, VWCliRootCp::currentRaidManager->getVdList(&vds));
    command({{TOKEN_OBJ_VD, "0"}, {TOKEN_OBJ_DG, "0"}});
    KeyValueQuery named(cmd->getKeyValueList());
    EXPECT_EQ(1, probe.isVdInUsrList(vds->get(0), named));
    EXPECT_EQ(1, probe.isDgInGivenDgList(0, named));
    EXPECT_EQ(0, probe.isDgInGivenDgList(1, named));
    EXPECT_EQ(1, probe.isVdInGivenDgList(vds->get(0), named));
    EXPECT_EQ(1, probe.isPdInGivenDgList(VWCliRootCp::currentRaidManager->getPd(static_cast<uint16_t>(1)), named));
    EXPECT_EQ(0, probe.isPdInGivenDgList(VWCliRootCp::currentRaidManager->getPd(static_cast<uint16_t>(4)), named));
    command({{TOKEN_OBJ_DG, "3"}});
    KeyValueQuery beyond(cmd->getKeyValueList());
    EXPECT_EQ(0, probe.isVdInGivenDgList(vds->get(0), beyond));
}

TEST_F(ListHelpers, NothingConfiguredAnswers) {
    host.vds.clear();
    ASSERT_EQ(0, VWCliRootCp::currentRaidManager->refresh());
    command({{TOKEN_OBJ_VD, "705"}});
    KeyValueQuery all(cmd->getKeyValueList());
    bool vd = false, allFlag = false;
    testing::internal::CaptureStdout();
    EXPECT_EQ(-1, probe.validateVDorEPDList(nullptr, all, "Show", &vd, &allFlag));
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_TRUE(vd);
    EXPECT_TRUE(allFlag);
    EXPECT_NE(std::string::npos, out.find("have been configured")) << out;
}

}  // namespace
