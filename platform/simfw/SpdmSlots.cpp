// The simulated controller's SPDM certificate slots.
//   "spdmSlots": {"<group>/<slot>": {"chain": hex, "sealed": bool, "csrPending": bool, "csrSubject"}} on the
//   controller; the profile's "securityPages" (page 50) gives the groups and slots there are.
//   Profile knobs: "spdmResetAfterChange" answers 89 to a change, "csrLength" the CSR's length
//   (default 64), "chainLengthClaim" the chain length page 0 reports.
#include "platform/simfw/SpdmSlots.h"

#include <cstring>
#include <string>
#include <vector>

#include "firmware/FwStatus.h"
#include "firmware/Security.h"
#include "platform/simfw/Model.h"

namespace simfw {

namespace {

const uint32_t kImportWithoutExport = 166;
const uint32_t kSlotLocked = 165;
// Page 0 is a 168-byte head followed by room for the chain, 4264 bytes in all.
const size_t kChainAt = 168, kChainRoom = 4096;
const size_t kCsrLengthAt = psec_csr::kLengthAt, kCsrAt = psec_csr::kCsrAt, kCsrRoom = psec_csr::kCsrRoom;

// Group 1, slot 2 gives "1/2". Reading and writing must both build the key here, or a slot stored
// by one is not found by the other.
std::string slotKey(uint8_t group, uint8_t slot) { return std::to_string(group) + "/" + std::to_string(slot); }

bool slotExists(const json& ctrl, uint8_t group, uint8_t slot) {
    const json& pages = memberOf(profileOf(ctrl), "securityPages");
    // Numbers start at 0, so with 2 slots only 0 and 1 exist.
    return group < num(pages, "slotGroups") && slot < num(pages, "slots");
}

// Looks a slot up without adding it to the state. The result need not be an object, so callers
// test is_object before they read members.
const json& slotOf(const json& ctrl, uint8_t group, uint8_t slot) {
    return memberOf(memberOf(ctrl, "spdmSlots"), slotKey(group, slot).c_str());
}

bool sealed(const json& ctrl, uint8_t group, uint8_t slot) {
    const json& s = slotOf(ctrl, group, slot);
    return s.is_object() && s.value("sealed", false);
}

// Call it last, once the state is altered: a reset-required answer still means that the change has
// been made and recorded.
uint32_t changed(Context& c) {
    c.changed();
    return profileOf(c.ctrl).value("spdmResetAfterChange", false) ? VX_STAT_RESET_REQUIRED : VX_STAT_OK;
}

}  // namespace

uint32_t readSecurityPage0(const json& ctrl, uint8_t group, uint8_t slot, uint8_t* data, uint32_t length) {
    if (!slotExists(ctrl, group, slot)) return VX_STAT_INVALID_ARGUMENTS;
    const json& s = slotOf(ctrl, group, slot);
    // A slot that has only exported its CSR has an entry but no chain, and so counts as holding
    // nothing.
    if (!s.is_object() || !s.contains("chain")) return VX_STAT_PAGE_NOT_PRESENT;
    std::vector<uint8_t> page(kChainAt + kChainRoom, 0);
    std::string hex = text(s, "chain");
    // Two hex digits make a byte, so 2000 digits give 1000 bytes; a longer chain is cut at the
    // room the page has.
    size_t chain = hex.size() / 2 < kChainRoom ? hex.size() / 2 : kChainRoom;
    simhost::fromHex(hex.substr(0, 2 * chain), page.data() + kChainAt, chain);
    // Only the reported length follows the profile's claim; the chain bytes in the page stay those
    // held.
    uint16_t claimed = static_cast<uint16_t>(num(profileOf(ctrl), "chainLengthClaim", chain));
    std::memcpy(&page[10], &claimed, sizeof(claimed));
    // Bit 1 is set for any slot that gets here, bit 2 for a chain that is not empty and bit 0 for
    // a sealed slot: 0x06 with an open chain, 0x07 once sealed.
    page[12] = static_cast<uint8_t>(0x02 | (chain != 0 ? 0x04 : 0) | (s.value("sealed", false) ? 0x01 : 0));
    // A short buffer gets the front of the page; in a longer one the bytes past the page are left
    // as they were.
    std::memcpy(data, page.data(), length < page.size() ? length : page.size());
    return VX_STAT_OK;
}

// Action 1 invalidates; a sealed slot cannot be altered.
uint32_t invalidateSlot(Context& c) {
    uint8_t req[8];
    if (!c.take(req, sizeof(req))) return VX_STAT_INVALID_ARGUMENTS;
    uint16_t action;
    std::memcpy(&action, req + 2, sizeof(action));
    if (action != 1 || !slotExists(c.ctrl, req[0], req[1])) return VX_STAT_INVALID_ARGUMENTS;
    if (sealed(c.ctrl, req[0], req[1])) return kSlotLocked;
    // Testing first keeps the [] lookup from adding the member. A slot that holds nothing is no
    // error: the request still ends as a change.
    if (c.ctrl.contains("spdmSlots")) c.ctrl["spdmSlots"].erase(slotKey(req[0], req[1]));
    return changed(c);
}

// The CSR answers the subject; the slot then waits for its chain.
uint32_t exportCsr(Context& c) {
    std::vector<uint8_t> record(1312);
    if (!c.take(record.data(), record.size())) return VX_STAT_INVALID_ARGUMENTS;
    uint16_t subjectLength;
    std::memcpy(&subjectLength, &record[16], sizeof(subjectLength));
    // The subject starts at byte 24 and its length counts the closing zero: "CN=server1" has
    // length 11 and needs a zero at byte 34. A length of 0 is refused before it could index the
    // byte ahead of the subject.
    if (!slotExists(c.ctrl, record[0], record[1]) || subjectLength == 0 || subjectLength > 256 ||
        record[24 + subjectLength - 1] != 0)
        return VX_STAT_INVALID_ARGUMENTS;
    if (sealed(c.ctrl, record[0], record[1])) return kSlotLocked;
    uint16_t length = static_cast<uint16_t>(num(profileOf(c.ctrl), "csrLength", 64));
    // The CSR is filler that repeats the bytes 0x30 to 0x6F. The copy stops at the room, while the
    // length field below reports the profile's number.
    for (size_t i = 0; i < kCsrRoom && i < length; ++i) record[kCsrAt + i] = static_cast<uint8_t>(0x30 + i % 64);
    std::memcpy(&record[kCsrLengthAt], &length, sizeof(length));
    // Adds the slot's entry when there is none. A chain already held stays readable until an
    // import replaces it.
    json& s = c.ctrl["spdmSlots"][slotKey(record[0], record[1])];
    s["csrPending"] = true;
    s["csrSubject"] = std::string(reinterpret_cast<const char*>(&record[24]), subjectLength - 1u);
    c.reply(record.data(), record.size());
    return changed(c);
}

// A chain for a slot that exported its CSR; bit 0 of the flags seals the slot.
uint32_t importChain(Context& c) {
    // The record is an 8-byte head and 4096 bytes of chain.
    std::vector<uint8_t> record(4104);
    if (!c.take(record.data(), record.size()) || !slotExists(c.ctrl, record[0], record[1]))
        return VX_STAT_INVALID_ARGUMENTS;
    const json& held = slotOf(c.ctrl, record[0], record[1]);
    if (held.is_object() && held.value("sealed", false)) return kSlotLocked;
    // The seal is tested before this, so a sealed slot answers locked whether or not a CSR is
    // pending.
    if (!held.is_object() || !held.value("csrPending", false)) return kImportWithoutExport;
    json& slot = c.ctrl["spdmSlots"][slotKey(record[0], record[1])];
    // The chain ends at its last nonzero byte: 1200 bytes followed by 2896 zeros are stored as
    // 1200. An all-zero area is stored as an empty chain.
    size_t length = kChainRoom;
    while (length > 0 && record[8 + length - 1] == 0) --length;
    // Replacing the whole entry also drops csrPending and csrSubject, so one export allows one
    // import and the next needs a new CSR.
    slot = {{"chain", simhost::toHex(&record[8], length)}, {"sealed", (record[2] & 0x01) != 0}};
    return changed(c);
}

}  // namespace simfw
