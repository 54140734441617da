// Property cases of the controller personality, the auto-configuration behaviour with its
// options, and the host LED management of JBOD drives.
#include <cstdio>
#include <string>

#include "commands/ctrl/PropertyShow.h"
#include "log/DebugLog.h"
#include "model/Adapter.h"

namespace ctrlprops {

namespace {

// Eight leading bytes and eight pairs of two bytes: 8 + 8 * 2 = 24.
const size_t kPersonalitySize = 24;
const size_t kAutoParamsSize = 16;
const uint32_t kPersonalityPairs = 8;

// The auto-configuration record in its two forms: what is offered (S) and what is in force (C).
struct AutoParams {
    // Both forms share one layout, so a byte and mask pair means the same option in either. They
    // start as zeros, so a form that was not filled offers nothing.
    uint8_t offered[kAutoParamsSize] = {};
    uint8_t current[kAutoParamsSize] = {};
    // Little-endian number in bytes 6 and 7, used as an index into the behaviour name tables.
    uint16_t behaviour() const { return static_cast<uint16_t>(current[6] | (current[7] << 8)); }
    // A bit set, not a number: bit n allows behaviour n.
    uint16_t allowed() const { return static_cast<uint16_t>(current[14] | (current[15] << 8)); }
    // Without this bit neither report shows any option rows.
    bool multiBehaviour() const { return (current[12] & 0x08) != 0; }
};

// The offered form's status is never reported; the current form's status is returned.
int32_t readAutoParams(PropertyShow& s, AutoParams& p) {
    // The second argument picks the form, 1 for offered and 0 for current. If this call fills
    // nothing, the option rows drop out without a failure.
    s.adapter->getAutoConfigParam(p.offered, 1, 0, 0);
    return s.adapter->getAutoConfigParam(p.current, 0, 0, 0);
}

std::string personalityText(uint8_t bits, bool oem2) {
    // Several bits add up, so 0x05 gives "RAID SDS " with the trailing space, and 0 gives an empty
    // text.
    std::string text;
    if (bits & 0x01) text += "RAID ";
    if (bits & 0x02) text += "HBA ";
    if (bits & 0x04) text += "SDS ";
    if (bits & 0x08) text += oem2 ? "eHBA" : "JBOD ";
    return text;
}

// Behaviour names as the personality report gives them, and as every other place does.
const char* const kPersonalityBehaviours[] = {"NONE", "", "SINGLE DRIVE R0 ", "", "", "EPD ", "JBOD "};
// The position is the behaviour number, here and in the table above, so a new behaviour needs an
// entry in both. Empty strings hold the places of numbers without a name.
const char* const kConfigBehaviours[] = {"NONE", "SSCR0", "R0", "ALLR0", "", "EPD", "JBOD"};
const size_t kBehaviourCount = sizeof(kConfigBehaviours) / sizeof(kConfigBehaviours[0]);

// Taking the table by reference to an array of fixed size makes the compiler reject one whose
// length differs from kBehaviourCount. Numbers past the end give an empty name.
const char* behaviourName(const char* const (&names)[kBehaviourCount], uint16_t number) {
    return number < kBehaviourCount ? names[number] : "";
}

// Lists the allowed behaviours in bit order: 0x45 has bits 0, 2 and 6 and gives "NONE R0 JBOD".
std::string allowedBehaviours(uint16_t allowed) {
    std::string text;
    for (uint16_t n = 0; n < 16; ++n) {
        if (!(allowed & (1u << n))) continue;
        const char* name = behaviourName(kConfigBehaviours, n);
        if (!text.empty()) text += " ";
        // An allowed behaviour without a name still shows, as a dash: 0x11 gives "NONE -".
        text += *name != '\0' ? name : "-";
    }
    return text;
}

// How the masked bits become text: set means ON, set means OFF, set means LOW with OFF otherwise,
// or the bits themselves as a number.
enum class OptionValue { OnWhenSet, OffWhenSet, LowWhenSet, Field };

// Describes one option so that both reports can share the code in optionRow. The byte must stay
// below kAutoParamsSize, as it indexes both forms.
struct OptionRow {
    const char* label;
    const char* oem2Label;     // null: the label
    const char* oemTermLabel;  // null: the label; used in the personality report only
    uint8_t byte;
    uint8_t mask;  // offered when any of these bits is set in S
    OptionValue value;
    uint8_t shift;        // of a field value
    uint8_t configOrder;  // place in the auto-configuration report, 0: not shown there
};

// In the personality report's order.
const OptionRow kOptionRows[] = {
    {"SES Management", nullptr, nullptr, 12, 0x04, OptionValue::OffWhenSet, 0, 1},
    {"Secure SED", "Auto Secure JBOD SED", nullptr, 12, 0x02, OptionValue::OnWhenSet, 0, 2},
    {"Low Latency", nullptr, nullptr, 8, 0x03, OptionValue::LowWhenSet, 0, 5},
    {"BadBBU Latency", nullptr, nullptr, 8, 0x04, OptionValue::LowWhenSet, 0, 6},
    {"Error Recovery", nullptr, nullptr, 8, 0x08, OptionValue::OffWhenSet, 0, 7},
    {"Fail PD on Error", nullptr, "Fail Drive on Error", 8, 0x10, OptionValue::OffWhenSet, 0, 8},
    {"SMART Mode", nullptr, nullptr, 8, 0x60, OptionValue::Field, 5, 9},
    {"Pinned Cache", nullptr, nullptr, 8, 0x80, OptionValue::OffWhenSet, 0, 10},
    {"Multipath", nullptr, nullptr, 9, 0x01, OptionValue::OnWhenSet, 0, 3},
    {"Extended copy", nullptr, nullptr, 9, 0x02, OptionValue::OnWhenSet, 0, 11},
    {"Multi Init", nullptr, nullptr, 9, 0x04, OptionValue::OnWhenSet, 0, 4},
    {"Fail Pd On Read MEError", nullptr, nullptr, 9, 0x08, OptionValue::OnWhenSet, 0, 0},
    {"Discard PinnedCache ", nullptr, nullptr, 9, 0x30, OptionValue::Field, 4, 0},
};
// Also the highest place optionRows looks for, so a configOrder above this count would never be
// shown.
const size_t kOptionRowCount = sizeof(kOptionRows) / sizeof(kOptionRows[0]);

void optionRow(PropertyShow& s, const AutoParams& p, const OptionRow& o, bool personalityReport) {
    // The offered form decides whether the row appears at all, the current form only what it says.
    if (!(p.offered[o.byte] & o.mask)) return;
    const bool set = (p.current[o.byte] & o.mask) != 0;
    std::string text;
    switch (o.value) {
        case OptionValue::OnWhenSet:
            text = set ? "ON" : "OFF";
            break;
        case OptionValue::OffWhenSet:
            text = set ? "OFF" : "ON";
            break;
        case OptionValue::LowWhenSet:
            text = set ? "LOW" : "OFF";
            break;
        case OptionValue::Field:
            // The shift brings the field down to bit 0: for SMART Mode, 0x40 under mask 0x60
            // shifted by 5 shows as 2.
            text = std::to_string((p.current[o.byte] & o.mask) >> o.shift);
            break;
    }
    const char* label = o.label;
    if (s.oem == 2 && o.oem2Label != nullptr) label = o.oem2Label;
    // Checked last, so this label would win over the OEM 2 one; no row of the table has both.
    if (personalityReport && s.oemTerms && o.oemTermLabel != nullptr) label = o.oemTermLabel;
    s.valueRow(label, text);
}

void optionRows(PropertyShow& s, const AutoParams& p, bool personalityReport) {
    if (!p.multiBehaviour()) return;
    if (personalityReport) {
        for (size_t i = 0; i < kOptionRowCount; ++i) optionRow(s, p, kOptionRows[i], true);
        return;
    }
    // Picks the rows by place instead of table order. Places start at 1, which leaves out the rows
    // marked 0.
    for (uint8_t place = 1; place <= kOptionRowCount; ++place)
        for (size_t i = 0; i < kOptionRowCount; ++i)
            if (kOptionRows[i].configOrder == place) optionRow(s, p, kOptionRows[i], false);
}

// Shared by the two property names below, which differ only in the label of the first row and of
// the failure row.
void showAutoConfigAs(PropertyShow& s, const char* label) {
    s.label = label;
    AutoParams p;
    // Only the status of the current form counts here.
    if (s.keep(readAutoParams(s, p)) != 0) {
        s.failureRow(s.label, s.status, "getautoPDcache failed");
        return;
    }
    s.valueRow(s.label, behaviourName(kConfigBehaviours, p.behaviour()));
    debugLog(3, "SwCtPrCp::process allowedcfg=0x%x multiBehavior=%d R0Imm=%d", p.allowed(), p.multiBehaviour(),
             (p.current[12] & 0x20) ? 1 : 0);
    if (p.allowed() != 0) s.valueRow("Supported Auto Configure Behaviors", allowedBehaviours(p.allowed()));
    // Immediate RAID 0 needs the behaviours NONE and R0 both allowed.
    s.valueRow("Support R0 Immediate", (p.allowed() & 0x05) == 0x05 ? "Yes" : "No");
    optionRows(s, p, false);
}

}  // namespace

void showPersonality(PropertyShow& s) {
    s.label = "Current Personality";
    uint8_t changeable = 0;
    // The status of this call is not looked at. The flag starts at 0, so a call that leaves it
    // alone ends in the not-supported row.
    s.adapter->getsupportPersonalityChange(&changeable);
    if (changeable == 0) {
        s.notSupportedRow(s.label, "Controller does not support personality");
        return;
    }
    // Byte 0 is the personality in force, byte 1 the requested one, and from byte 8 on come pairs
    // of a personality and the set supported with it.
    uint8_t record[kPersonalitySize] = {};
    if (s.keep(s.adapter->getPersonality(record)) != 0) {
        s.failureRow(s.label, s.status, "getPersonality failed");
        return;
    }
    const bool oem2 = s.oem == 2;
    s.valueRow("Current Personality", personalityText(record[0], oem2));
    if (record[1] != 0) s.valueRow("Requested Personality", personalityText(record[1], oem2));
    std::string supported;
    // Takes the first pair that matches the current personality and stops. With 0x01 in force and
    // a pair 0x01, 0x03, the row says "RAID HBA ". The last pair ends at byte 23, the end of the
    // record.
    for (uint32_t k = 0; k < kPersonalityPairs; ++k) {
        if (record[8 + 2 * k] != record[0]) continue;
        // A current value of 0 would also match a pair left at zero, so it yields no supported
        // list.
        if (record[0] != 0) supported = personalityText(record[9 + 2 * k], oem2);
        break;
    }
    if (supported.size() > 1) s.valueRow("Supported Personalities", supported);

    const char* behaviourLabel = oem2 ? "Auto Configure Behavior" : "Behavior mode";
    AutoParams p;
    if (s.keep(readAutoParams(s, p)) != 0) {
        // The personality rows stand; the unread behaviour fails in its own row.
        s.failureRow(behaviourLabel, s.status, PropertyShow::firmwareTextOr(s.status, "getAutoConfigParam failed"));
        return;
    }
    s.valueRow(behaviourLabel, behaviourName(kPersonalityBehaviours, p.behaviour()));
    debugLog(3, "SwCtPrCp::process allowedcfg=0x%x multiBehavior=%d", p.allowed(), p.multiBehaviour());
    if (p.allowed() != 0) s.valueRow("Supported Auto Configure Behaviors", allowedBehaviours(p.allowed()));
    optionRows(s, p, true);
}

void showAutoConfig(PropertyShow& s) { showAutoConfigAs(s, "AutoConfig"); }
void showAutoPdCache(PropertyShow& s) { showAutoConfigAs(s, "AutoPDCache"); }

void showJbodHostLed(PropertyShow& s) {
    s.label = "Host LED Management for JBOD";
    AutoParams p;
    // The offered form is read alone first, because support is settled before a failure to read
    // the current form can matter.
    s.adapter->getAutoConfigParam(p.offered, 1, 0, 0);
    if (!(p.offered[12] & 0x04)) {
        s.notSupportedRow(s.label, "Controller does not support Host LED Management for JBOD");
        return;
    }
    if (s.keep(s.adapter->getAutoConfigParam(p.current, 0, 0, 0)) != 0) {
        // The failure rows here and below carry the name of the query that failed, not the
        // property's label.
        s.failureRow("Auto config params get", s.status,
                     PropertyShow::firmwareTextOr(s.status, "getAutoConfigParam failed"));
        return;
    }
    uint8_t expose = 0;
    if (s.keep(s.adapter->getExposeEnclDevicesState(&expose)) != 0) {
        s.failureRow("Controller properties get", s.status,
                     PropertyShow::firmwareTextOr(s.status, "getExposeEnclDevicesState failed"));
        return;
    }
    // ON needs both the exposed enclosure devices and the option bit in force; either one missing
    // gives OFF.
    s.valueRow(s.label, expose == 1 && (p.current[12] & 0x04) ? "ON" : "OFF");
}

}  // namespace ctrlprops
