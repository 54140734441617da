// Security control: one slot's security page (extended type 0x1F, address 0x10000000 | group << 8
// | slot) holds its chain length, flags (bit 0 sealed, bit 2 certificate) and chain; the slot
// counts come from manufacturing extended page 50. An export opens the pairing that one import of
// the same slot completes.
#include "platform/iocsim/Security.h"

#include <cstring>
#include <string>
#include <vector>

#include "platform/iocsim/Bytes.h"
#include "platform/simcore/StateFile.h"

namespace iocsim {

namespace {

// Security control requests are checked, tied to one slot and carried out on that slot's page,
// which the adapter's JSON model keeps as hex text. securityControl takes group, slot and
// operation from the frame, checks the pair against page 50, loads the slot's page through
// slotBytes and hands an altered page to store. Export and import are joined by the
// "pendingExport" member: an export writes its slot key there, and an import goes through only for
// that same key, which it then erases. A sealed slot refuses all three operations.
const uint8_t kExtended = 0x0F;
const uint8_t kExtMfgExtended = 26;
const uint8_t kExtSecurity = 0x1F;
const uint32_t kSecurityPageSize = 4264;
const uint32_t kChainAt = 168, kChainRoom = 4096;
const uint32_t kRequestSize = 44, kReplySize = 24;
const uint8_t kSealed = 0x01, kCertificate = 0x04;
enum : uint8_t { kOpExportCsr = 1, kOpImportChain = 2, kOpSlotManagement = 3 };

// Group 1, slot 2 gives 0x10000102: the shift binds tighter than the bitwise or.
uint32_t slotAddress(uint8_t group, uint8_t slot) { return 0x10000000u | static_cast<uint32_t>(group) << 8 | slot; }

// The colon keeps group 1, slot 12 ("1:12") apart from group 11, slot 2 ("11:2").
std::string slotKey(uint8_t group, uint8_t slot) { return std::to_string(group) + ":" + std::to_string(slot); }

// A missing member, one that is not a string, an odd digit count and a failed decode give an empty
// vector, so callers detect bad data by its size.
std::vector<uint8_t> bytes(const json& page, const char* copy) {
    std::vector<uint8_t> out;
    if (!page.contains(copy) || !page[copy].is_string()) return out;
    const std::string& hex = page[copy].get_ref<const std::string&>();
    if (hex.size() % 2 != 0) return out;
    out.assign(hex.size() / 2, 0);
    if (!simcore::fromHex(hex, out.data(), out.size())) out.clear();
    return out;
}

// The slot's page as stored, or an empty one when the slot never held anything.
std::vector<uint8_t> slotBytes(Ioc& ioc, uint8_t group, uint8_t slot) {
    json* page = ioc.findPage(kExtended, kExtSecurity, 0, slotAddress(group, slot));
    std::vector<uint8_t> p = page != nullptr ? bytes(*page, "nvram") : std::vector<uint8_t>();
    // A page of the wrong size is replaced whole, so the fixed offsets used later, up to 168 +
    // 4096 = 4264, stay within the vector.
    if (p.size() != kSecurityPageSize) return emptySecurityPage();
    return p;
}

// Both copies get the same hex: slotBytes reads "nvram" back, while "current" must agree with it.
void store(Ioc& ioc, json& adapter, uint8_t group, uint8_t slot, const std::vector<uint8_t>& p) {
    const std::string hex = simcore::toHex(p.data(), p.size());
    json* page = ioc.findPage(kExtended, kExtSecurity, 0, slotAddress(group, slot));
    if (page == nullptr) {
        adapter["pages"].push_back({{"type", kExtended},
                                    {"extType", kExtSecurity},
                                    {"number", 0},
                                    {"address", slotAddress(group, slot)},
                                    {"attributes", 0x20}});
        // Taken after push_back, which can move the array's elements and leave older pointers into
        // it dangling.
        page = &adapter["pages"].back();
    }
    (*page)["current"] = hex;
    (*page)["nvram"] = hex;
}

// A request for a signature, naming the slot and the subject it was made for.
std::vector<uint8_t> csrFor(uint8_t group, uint8_t slot, const uint8_t* subject, uint32_t length) {
    std::string text = "-----BEGIN CERTIFICATE REQUEST-----\n";
    text += "slot " + slotKey(group, slot) + " subject ";
    // The subject needs no terminator: copying stops at a NUL or after length bytes, whichever
    // comes first.
    text.append(reinterpret_cast<const char*>(subject), strnlen(reinterpret_cast<const char*>(subject), length));
    text += "\n-----END CERTIFICATE REQUEST-----\n";
    return std::vector<uint8_t>(text.begin(), text.end());
}

}  // namespace

std::vector<uint8_t> emptySecurityPage() {
    std::vector<uint8_t> p(kSecurityPageSize, 0);
    p[3] = kExtended;
    p[6] = kExtSecurity;
    put16(p.data(), 4, static_cast<uint16_t>(kSecurityPageSize / 4));
    return p;
}

uint16_t securityControl(Ioc& ioc, json& adapter, const Exchange& x, bool* changed) {
    if (x.frameSize < kRequestSize || x.replySize < kReplySize) return kIocInvalidField;
    std::memset(x.reply, 0, kReplySize);
    x.reply[0] = x.frame[0];
    x.reply[3] = x.frame[3];
    if (!adapter.contains("security") || !adapter["security"].is_object()) return kIocUnsupported;
    json& security = adapter["security"];
    const uint8_t group = x.frame[12], slot = x.frame[13], operation = x.frame[14];
    json* page50 = ioc.findPage(kExtended, kExtMfgExtended, 50, 0);
    const std::vector<uint8_t> p50 = page50 != nullptr ? bytes(*page50, "current") : std::vector<uint8_t>();
    // Bytes 8 and 9 are exclusive limits: with 2 and 4, groups 0 to 1 and slots 0 to 3 pass. The
    // size test comes first because a missing page 50 leaves the vector empty.
    if (p50.size() < 10 || group >= p50[8] || slot >= p50[9]) return kIocInvalidField;
    const std::string key = slotKey(group, slot);
    const std::string pending = security.contains("pendingExport") ? security["pendingExport"].get<std::string>() : "";
    // A working copy; changes reach the model only through store, so a refused request leaves the
    // slot as it was.
    std::vector<uint8_t> p = slotBytes(ioc, group, slot);
    const bool sealed = (p[12] & kSealed) != 0;
    switch (operation) {
        case kOpExportCsr: {
            // Repeating the export for the same slot is allowed; another slot has to wait until
            // the pairing is erased.
            if (!pending.empty() && pending != key) return kIocExportInProgress;
            if (sealed) return kIocSlotLocked;
            const uint32_t subjectLength = get32(x.frame, 36);
            if (x.dataOut == nullptr || subjectLength == 0 || subjectLength > x.dataOutSize) return kIocInvalidField;
            std::vector<uint8_t> csr = csrFor(group, slot, x.dataOut, subjectLength);
            const uint32_t room = get32(x.frame, 40);
            // The request must fit both the room stated in the frame and the actual buffer. This
            // comes before "pendingExport" is written, so a refused export opens no pairing.
            if (csr.size() > room || csr.size() > x.dataInSize || x.dataIn == nullptr) return kIocInvalidField;
            std::memcpy(x.dataIn, csr.data(), csr.size());
            // A fixture may have the firmware report a length of its choosing.
            put32(x.reply, 20, static_cast<uint32_t>(number(security, "csrLength", csr.size())));
            security["pendingExport"] = key;
            *changed = true;
            return kIocSuccess;
        }
        case kOpImportChain: {
            // With no export open, pending is empty and cannot equal a key, so this one test
            // covers both a missing export and one for another slot.
            if (pending != key) return kIocImportWithoutExport;
            if (sealed) return kIocSlotLocked;
            if (x.dataOut == nullptr || x.dataOutSize != kChainRoom || get32(x.frame, 36) != kChainRoom)
                return kIocInvalidField;
            // A chain is DER: it opens with a SEQUENCE.
            if (x.dataOut[0] != 0x30) return kIocChainInvalid;
            // The recorded length leaves out the zero padding: 1500 chain bytes padded to 4096 are
            // stored as 1500. The 0x30 checked above stops the loop at 1 or more.
            uint32_t length = kChainRoom;
            while (length > 0 && x.dataOut[length - 1] == 0) --length;
            // Cleared first, or the tail of a longer earlier chain would remain behind a shorter
            // one.
            std::memset(&p[kChainAt], 0, kChainRoom);
            std::memcpy(&p[kChainAt], x.dataOut, length);
            put16(p.data(), 10, static_cast<uint16_t>(length));
            p[12] = static_cast<uint8_t>(kCertificate | (get32(x.frame, 16) & 1 ? kSealed : 0));
            store(ioc, adapter, group, slot, p);
            security.erase("pendingExport");
            *changed = true;
            return kIocSuccess;
        }
        case kOpSlotManagement:
            if (sealed) return kIocSlotLocked;
            // Starts at byte 8 to keep the page header while length, flags and chain go back to
            // zero.
            std::memset(&p[8], 0, kSecurityPageSize - 8);
            store(ioc, adapter, group, slot, p);
            if (pending == key) security.erase("pendingExport");
            *changed = true;
            return kIocSuccess;
        default:
            return kIocInvalidField;
    }
}

}  // namespace iocsim
