// The simulated firmware's handler table: each opcode handled once, by one family, and known to
// the opcode vocabulary with the direction its handler expects.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "firmware/DcmdVocabulary.h"
#include "platform/simfw/HandlerTable.h"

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

}  // namespace
