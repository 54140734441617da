// The controller property tables: each keyword answered once, each getter row complete, and the
// value texts at the edges of their ranges.
#include <gtest/gtest.h>

#include <set>

#include "commands/ctrl/CtrlPropertyTable.h"

namespace {

using ctrlprops::Kind;
using ctrlprops::ValueForm;

// Special cases and getter rows share one token space, and a keyword must be answered from exactly
// one of them. The special tokens are therefore collected first, and each getter row is then
// checked against that set.
TEST(CtrlPropertyTable, EveryKeywordHasOneCaseAndEveryGetterRowIsComplete) {
    std::set<uint16_t> special;
    for (size_t i = 0; i < ctrlprops::specialCaseCount; ++i) {
        EXPECT_TRUE(special.insert(ctrlprops::specialCases[i].token).second) << ctrlprops::specialCases[i].token;
        EXPECT_NE(nullptr, ctrlprops::specialCases[i].show);
    }
    std::set<uint16_t> getterTokens;
    // Remembers the token of the row before, so that a run of rows with one token is inserted
    // once. A token that comes back after another keyword's rows fails the insert.
    uint16_t previous = 0;
    for (size_t i = 0; i < ctrlprops::propertyCaseCount; ++i) {
        const ctrlprops::PropertyCase& c = ctrlprops::propertyCases[i];
        SCOPED_TRACE(c.label);
        EXPECT_EQ(0u, special.count(c.token));
        // The rows of one keyword follow each other.
        if (c.token != previous) {
            EXPECT_TRUE(getterTokens.insert(c.token).second);
        }
        previous = c.token;
        // Exactly one getter width may be set, as each comparison adds 0 or 1 to the sum.
        EXPECT_EQ(1, (c.get8 != nullptr) + (c.get16 != nullptr) + (c.get32 != nullptr));
        EXPECT_NE(nullptr, c.failureText);
        // A row that is not Plain needs a way to find out whether the controller supports the
        // property, and something to print when it does not.
        if (c.kind != Kind::Plain) {
            EXPECT_TRUE(c.infoMask != 0 || c.supportQuery != nullptr);
            EXPECT_TRUE(c.notSupported != nullptr || c.notSupportedMessage != 0);
        }
    }
    EXPECT_EQ(26u, special.size());
    EXPECT_EQ(49u, getterTokens.size());
    // 54 rows for 49 keywords: five rows continue a keyword that is already counted. Adding a row
    // or keyword means changing these totals too.
    EXPECT_EQ(54u, ctrlprops::propertyCaseCount);
}

TEST(CtrlPropertyTable, ValueTextsAtTheEdges) {
    const struct {
        ValueForm form;
        uint32_t value;
        const char* text;
    } cases[] = {
        {ValueForm::Coercion, 0, "Disabled"},
        {ValueForm::Coercion, 1, "128MB"},
        {ValueForm::Coercion, 2, "1GB"},
        {ValueForm::Coercion, 255, "128MB"},
        {ValueForm::LoadBalance, 2, ""},
        {ValueForm::PollSeconds, 65535, "65535 sec"},
        {ValueForm::Alarm, 2, "UNKNOWN"},
        {ValueForm::Alarm, 3, "ABSENT"},
        {ValueForm::JbodWriteCache, 3, ""},
        {ValueForm::BootMode, 3, "Safe mode on errors"},
        {ValueForm::BootMode, 7, "Stop on errors"},
        {ValueForm::DeviceExposure, 1, "Expose All"},
        {ValueForm::DeviceExposure, 8, "8"},
        {ValueForm::LdLimit, 0, "Max"},
        {ValueForm::LdLimit, 2, "Default"},
        {ValueForm::OnWhenZero, 2, "OFF"},
        {ValueForm::Percent, 30, "30%"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.text, ctrlprops::valueText(c.form, c.value)) << c.value;
}

}  // namespace
