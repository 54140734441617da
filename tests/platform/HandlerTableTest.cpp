// The simulated firmware's handler table: each opcode handled once, by one family, and known to
// the opcode vocabulary with the direction its handler expects; each row's mark agrees with that
// direction, and a row marked as a read changes nothing when it runs.
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "firmware/DcmdVocabulary.h"
#include "platform/simfw/HandlerTable.h"
#include "platform/simfw/Handlers.h"
#include "platform/simfw/Index.h"

namespace {

TEST(HandlerTable, EveryModelledOpcodeOnceAndInTheVocabulary) {
    std::set<uint32_t> seen;
    std::set<std::string> families;
    for (const simfw::ModelledOpcode& row : simfw::modelledOpcodes()) {
        SCOPED_TRACE(testing::Message() << std::hex << row.opcode << " " << row.family);
        EXPECT_TRUE(seen.insert(row.opcode).second);
        EXPECT_NE(nullptr, findDcmdOpcode(DcmdTable::Dcmd, row.opcode));
        families.insert(row.family);
    }
    EXPECT_EQ(22u, families.size());
    EXPECT_EQ(197u, seen.size());
}

// A command that answers data is marked (a read, a change that keeps the configuration, or one
// that may change it); only one that answers none may go unmarked, and it is never a read.
TEST(HandlerTable, EachMarkAgreesWithTheDirection) {
    for (const simfw::ModelledOpcode& row : simfw::modelledOpcodes()) {
        const DcmdOpcodeRow* v = findDcmdOpcode(DcmdTable::Dcmd, row.opcode);
        ASSERT_NE(nullptr, v);
        SCOPED_TRACE(v->name);
        const simfw::HandlerEffect effect = simfw::effectOf(row.opcode);
        const bool answers = v->direction == DcmdDirection::Read || v->direction == DcmdDirection::Both;
        if (answers) {
            EXPECT_NE(simfw::kUnmarked, effect);
        } else {
            EXPECT_NE(simfw::kReadsOnly, effect);
        }
    }
}

// What a change that keeps the configuration leaves alone.
simfw::json configurationOf(const simfw::json& ctrl) {
    simfw::json kept = simfw::json::object();
    for (const char* list : {"arrays", "logicalDrives", "spares", "foreignConfigs"})
        if (ctrl.contains(list)) kept[list] = ctrl[list];
    for (const simfw::json& d : ctrl.value("drives", simfw::json::array()))
        kept["drives"].push_back({d.value("deviceId", simfw::json()), d.value("state", simfw::json())});
    return kept;
}

// Every marked row on each built-in controller, with mailboxes that name nothing, drives, an LD,
// an enclosure and the sub-forms of the records: a read leaves the controller as it was, a change
// that keeps the configuration leaves its configuration.
TEST(HandlerTable, MarkedReadsChangeNothing) {
    const simfw::json host = simhost::defaultHost();
    const uint8_t mailboxes[][12] = {
        {}, {1}, {2}, {4}, {8}, {252}, {0, 0, 0, 0, 1}, {0, 0, 0, 0, 2}, {0xFF, 0xFF},
    };
    simhost::SimHost sim;
    const simhost::Fault fault;
    for (const simfw::ModelledOpcode& row : simfw::modelledOpcodes()) {
        const simfw::HandlerEffect effect = simfw::effectOf(row.opcode);
        if (effect != simfw::kReadsOnly && effect != simfw::kKeepsConfiguration) continue;
        const DcmdOpcodeRow* v = findDcmdOpcode(DcmdTable::Dcmd, row.opcode);
        ASSERT_NE(nullptr, v);
        for (const simfw::json& original : host["controllers"]) {
            simfw::json ctrl = original;
            for (const auto& mbox : mailboxes) {
                SCOPED_TRACE(testing::Message() << v->name << " controller " << original["id"] << " mailbox "
                                                << unsigned(mbox[0]) << "," << unsigned(mbox[4]));
                std::vector<uint8_t> data(v->length != 0 && v->length != kDcmdUnlistedLength ? v->length : 4096, 0);
                simfw::Request request;
                request.opcode = row.opcode;
                std::memcpy(request.mbox, mbox, sizeof(request.mbox));
                request.data = data.data();
                request.length = static_cast<uint32_t>(data.size());
                request.direction = v->direction;
                bool unmodelled = false;
                simfw::runDcmd(sim, ctrl, request, fault, &unmodelled);
                if (effect == simfw::kReadsOnly) {
                    EXPECT_EQ(simfw::json::array(), simfw::json::diff(original, ctrl));
                } else {
                    EXPECT_EQ(simfw::json::array(),
                              simfw::json::diff(configurationOf(original), configurationOf(ctrl)));
                    ctrl = original;
                }
            }
            // The next controller is another object: the indexes of this one go with it.
            simfw::dropIndexes();
        }
    }
}

}  // namespace
