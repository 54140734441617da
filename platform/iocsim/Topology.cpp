// Device, enclosure and PCIe device pages and the targets' INQUIRY answers, all read from the
// one topology model of the adapter.
#include "platform/iocsim/Topology.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "platform/iocsim/Bytes.h"
#include "platform/iocsim/Ioc.h"
#include "platform/simcore/StateFile.h"

namespace iocsim {

namespace {

// Configuration pages and SCSI answers are built anew on each call from the adapter's "topology"
// JSON, with defaults for absent members, so a device can be described by a few facts.
// topologyPage lets select resolve the page address and passes the object found to one of three
// page builders. topologyScsiIo finds the target by handle and lets the CDB choose what goes into
// a zeroed buffer, which a shared ending cuts to the requester's limits. topologySep takes the
// model as writable and keeps slot status words in the enclosure, under the slot number as text.
const uint32_t kDevicePageSize = 56;
const uint32_t kEnclosurePageSize = 40;
const uint16_t kIocDeviceNotThere = 0x43;
const uint8_t kCheckCondition = 0x02;

// The low half goes first: 0x5000C50012345678 puts 0x12345678 at `at` and 0x5000C500 four bytes
// later.
void put64(uint8_t* p, size_t at, uint64_t v) {
    put32(p, at, static_cast<uint32_t>(v));
    put32(p, at + 4, static_cast<uint32_t>(v >> 32));
}

// A member of the wrong type counts as absent. The contains test has to come first, because
// operator[] on a const json requires the key to exist.
std::string text(const json& o, const char* member, const char* fallback) {
    if (o.is_object() && o.contains(member) && o[member].is_string()) return o[member].get<std::string>();
    return fallback;
}

const json& listOf(const json& adapter, const char* member) {
    // Static, so that a reference to it stays valid after the return and callers can loop without
    // a null test.
    static const json empty = json::array();
    if (!adapter.is_object() || !adapter.contains("topology")) return empty;
    const json& t = adapter["topology"];
    if (!t.is_object() || !t.contains(member) || !t[member].is_array()) return empty;
    return t[member];
}

bool isPcie(const json& d) {
    const std::string kind = text(d, "kind", "sas");
    return kind == "nvme" || kind == "pcieSwitch";
}

uint16_t handleOf(const json& o) { return static_cast<uint16_t>(number(o, "handle", 0) & 0xFFFF); }

// The page-address forms: 0 the next handle after the given one (0xFFFF starts), else by handle.
const json* select(const json& list, uint32_t address, uint32_t byHandleForm, bool pcie, bool devices) {
    // The top four bits are the form and the low 16 the handle: 0x20000009 asks for handle 9 by
    // form 2.
    uint32_t form = address >> 28;
    uint16_t handle = static_cast<uint16_t>(address & 0xFFFF);
    const json* best = nullptr;
    for (const json& o : list) {
        // SAS and PCIe devices share one list, so those of the other sort are passed over and the
        // two enumerations stay separate. Enclosures skip this test.
        if (devices && isPcie(o) != pcie) continue;
        uint16_t h = handleOf(o);
        if (form == byHandleForm) {
            if (h == handle) return &o;
        } else if (form == 0) {
            bool after = handle == 0xFFFF || h > handle;
            // The list need not be sorted, as the lowest handle above the given one is kept. With
            // 12, 9 and 10, the one after 9 is 10, and after 12 there is none, which ends the
            // enumeration.
            if (after && (best == nullptr || h < handleOf(*best))) best = &o;
        }
    }
    return best;
}

uint32_t deviceInfo(const json& d) {
    std::string kind = text(d, "kind", "sas");
    // An explicit member overrides the value derived from the kind, even when it is 0. A kind not
    // named below, such as "tape", gets the same word as a plain SAS device.
    if (d.contains("deviceInfo")) return static_cast<uint32_t>(number(d, "deviceInfo", 0));
    if (kind == "sata") return 0x1 | 0x80;
    if (kind == "sep") return 0x1 | 0x400 | 0x4000;
    if (kind == "nvme") return 0x3;
    if (kind == "pcieSwitch") return 0x1;
    if (kind == "expander") return 0x2;
    return 0x1 | 0x400;
}

void header(std::vector<uint8_t>* page, uint8_t extType, uint8_t number) {
    (*page)[0] = 1;
    (*page)[2] = number;
    (*page)[3] = 0x0F;
    // Counted in 4-byte words, 14 for a 56-byte page. The vector must have its final size before
    // header is called.
    put16(page->data(), 4, static_cast<uint16_t>(page->size() / 4));
    (*page)[6] = extType;
}

void connector(uint8_t* p, const json& d) {
    std::string name = text(d, "connector", "    ");
    // Exactly four characters without a terminator: longer names are cut, shorter ones filled with
    // blanks.
    for (size_t i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(i < name.size() ? name[i] : ' ');
}

void devicePage(const json& d, std::vector<uint8_t>* page) {
    // Assigned before data() is taken, since assign may reallocate; it also zeroes the bytes that
    // no member sets.
    page->assign(kDevicePageSize, 0);
    uint8_t* p = page->data();
    header(page, kExtSasDevice, 0);
    put16(p, 8, static_cast<uint16_t>(number(d, "slot", 0)));
    put16(p, 10, static_cast<uint16_t>(number(d, "enclosure", 0)));
    put64(p, 12, number(d, "sasAddress", 0));
    put16(p, 20, static_cast<uint16_t>(number(d, "parent", 0)));
    p[22] = static_cast<uint8_t>(number(d, "phy", 0));
    p[23] = static_cast<uint8_t>(number(d, "accessStatus", 0));
    put16(p, 24, handleOf(d));
    put32(p, 28, deviceInfo(d));
    p[34] = static_cast<uint8_t>(number(d, "port", 0));
    connector(p + 48, d);
}

// Unlike the SAS page, this has the port in both bytes 22 and 26 and the connector name at 44
// instead of 48. Bytes 36 to 39 are fixed and do not come from the model.
void pcieDevicePage(const json& d, std::vector<uint8_t>* page) {
    page->assign(kDevicePageSize, 0);
    uint8_t* p = page->data();
    header(page, kExtPcieDevice, 0);
    put16(p, 8, static_cast<uint16_t>(number(d, "slot", 0)));
    put16(p, 10, static_cast<uint16_t>(number(d, "enclosure", 0)));
    put64(p, 12, number(d, "sasAddress", 0));
    p[22] = static_cast<uint8_t>(number(d, "port", 0));
    p[23] = static_cast<uint8_t>(number(d, "accessStatus", 0));
    put16(p, 24, handleOf(d));
    p[26] = static_cast<uint8_t>(number(d, "port", 0));
    put32(p, 28, deviceInfo(d));
    p[36] = 0x0F;
    p[37] = 0x04;
    p[38] = 0x04;
    p[39] = 0x04;
    connector(p + 44, d);
}

void enclosurePage(const json& e, std::vector<uint8_t>* page) {
    page->assign(kEnclosurePageSize, 0);
    uint8_t* p = page->data();
    header(page, kExtSasEnclosure, 0);
    put64(p, 12, number(e, "logicalId", 0));
    // Flags default to 1 when the enclosure gives none, while the other members default to 0.
    put16(p, 20, static_cast<uint16_t>(number(e, "flags", 1)));
    put16(p, 22, handleOf(e));
    put16(p, 24, static_cast<uint16_t>(number(e, "numSlots", 0)));
    put16(p, 26, static_cast<uint16_t>(number(e, "startSlot", 0)));
    p[28] = static_cast<uint8_t>(number(e, "chassisSlot", 0));
    p[29] = static_cast<uint8_t>(number(e, "level", 0));
    put16(p, 30, static_cast<uint16_t>(number(e, "sepHandle", 0)));
    p[32] = static_cast<uint8_t>(number(e, "oem", 0));
}

uint8_t peripheralType(const json& d) {
    // The mask keeps the type within the low five bits, because the upper three bits of INQUIRY
    // byte 0 are the peripheral qualifier.
    if (d.contains("peripheralType")) return static_cast<uint8_t>(number(d, "peripheralType", 0) & 0x1F);
    std::string kind = text(d, "kind", "sas");
    if (kind == "tape") return 0x01;
    if (kind == "sep") return 0x0D;
    return 0x00;
}

// INQUIRY text is filled with blanks and has no terminator: "SIMDISK" in a 16-byte field is
// followed by nine blanks.
void field(uint8_t* p, const std::string& s, size_t width) {
    for (size_t i = 0; i < width; ++i) p[i] = static_cast<uint8_t>(i < s.size() ? s[i] : ' ');
}

}  // namespace

uint32_t topologyDeviceInfo(const json& device) { return deviceInfo(device); }

bool topologyPage(const json& adapter, uint8_t extType, uint8_t number, uint32_t address, std::vector<uint8_t>* page) {
    if (number != 0) return false;
    const json* o = nullptr;
    switch (extType) {
        case kExtSasDevice:
            o = select(listOf(adapter, "devices"), address, 2, false, true);
            if (o != nullptr) devicePage(*o, page);
            break;
        case kExtPcieDevice:
            o = select(listOf(adapter, "devices"), address, 2, true, true);
            if (o != nullptr) pcieDevicePage(*o, page);
            break;
        case kExtSasEnclosure:
            // Enclosures are addressed by handle through form 1, devices through form 2;
            // next-handle addressing is form 0 for both.
            o = select(listOf(adapter, "enclosures"), address, 1, false, false);
            if (o != nullptr) enclosurePage(*o, page);
            break;
        default:
            return false;
    }
    return o != nullptr;
}

// Malformed frames and unknown handles fail with an IOC status. A command the target does not
// support returns IOC success with CHECK CONDITION in the reply, as the request did reach a
// device.
uint16_t topologyScsiIo(const json& adapter, const uint8_t* frame, uint32_t frameSize, uint8_t* reply,
                        uint32_t replySize, uint8_t* dataIn, uint32_t dataInSize) {
    if (frameSize < 80 || replySize < 24) return kIocInvalidField;
    std::memset(reply, 0, replySize < 32 ? replySize : 32);
    reply[3] = frame[3];
    uint16_t handle = static_cast<uint16_t>(frame[0] | (frame[1] << 8));
    uint32_t length = get32(frame, 28);
    const json* device = nullptr;
    // Expanders and PCIe switches are passed over, so a request to their handle ends as if no
    // device were there.
    for (const json& d : listOf(adapter, "devices"))
        if (handleOf(d) == handle && text(d, "kind", "sas") != "expander" && text(d, "kind", "sas") != "pcieSwitch")
            device = &d;
    if (device == nullptr) return kIocDeviceNotThere;
    const uint8_t* cdb = frame + 64;
    // The branches write just the non-zero bytes and rely on this clearing. 256 bytes hold the
    // fixed answers; the LUN list and the SES page size the vector themselves.
    std::vector<uint8_t> data(256, 0);
    uint32_t produced = 0;
    std::string kind = text(*device, "kind", "sas");
    uint64_t blocks = number(*device, "blocks", 1953525168ull);
    uint32_t blockSize = static_cast<uint32_t>(number(*device, "blockSize", 512));
    uint64_t address = number(*device, "sasAddress", 0);
    // INQUIRY with the vital-product-data bit clear is taken here whatever its page byte, so the
    // INQUIRY branches below need not test that bit.
    if (cdb[0] == 0x12 && (cdb[1] & 1) == 0) {
        data[0] = peripheralType(*device);
        data[2] = 6;
        // The additional length counts from byte 5 on: 96 - 5 = 91.
        data[4] = 91;
        field(&data[8], text(*device, "vendor", "SIMVEND"), 8);
        field(&data[16], text(*device, "product", "SIMDISK"), 16);
        field(&data[32], text(*device, "revision", "0001"), 4);
        produced = 96;
    } else if (cdb[0] == 0x12 && cdb[2] == 0x00) {
        // Must list the same pages as the branches below answer; INQUIRY for a page outside them
        // ends in CHECK CONDITION.
        const uint8_t pages[] = {0x00, 0x80, 0x83, 0xB1};
        data[1] = 0x00;
        data[3] = sizeof(pages);
        std::memcpy(&data[4], pages, sizeof(pages));
        produced = 4 + sizeof(pages);
    } else if (cdb[0] == 0x12 && cdb[2] == 0x80) {
        std::string serial = text(*device, "serial", "SIMSERIAL");
        // The cap lets the length fit its single byte and the answer, at most 4 + 200 bytes, fit
        // the buffer.
        if (serial.size() > 200) serial.resize(200);
        data[1] = 0x80;
        data[3] = static_cast<uint8_t>(serial.size());
        field(&data[4], serial, serial.size());
        produced = 4 + static_cast<uint32_t>(serial.size());
    } else if (cdb[0] == 0x12 && cdb[2] == 0x83) {
        // An NAA designator carrying the device's address; a SAS drive adds its name as a SCSI
        // name string ("naa." and the 16 digits, NUL-padded to 24 bytes).
        data[1] = 0x83;
        data[4] = 0x01;
        data[5] = 0x03;
        data[7] = 8;
        for (int i = 0; i < 8; ++i) data[8 + i] = static_cast<uint8_t>(address >> (56 - 8 * i));
        produced = 16;
        if (kind == "sas") {
            char name[25];
            std::snprintf(name, sizeof(name), "naa.%016llX", static_cast<unsigned long long>(address));
            data[16] = 0x03;
            data[17] = 0x08;
            data[19] = 24;
            // The name has 4 + 16 = 20 characters; copying it without its terminator leaves the
            // last four of the 24 bytes zero.
            std::memcpy(&data[20], name, std::strlen(name));
            produced += 4 + 24;
        }
        // Set last because it depends on the second designator: 12 without it, 16 + 28 - 4 = 40
        // with it.
        data[3] = static_cast<uint8_t>(produced - 4);
    } else if (cdb[0] == 0x12 && cdb[2] == 0xB1) {
        data[1] = 0xB1;
        data[3] = 0x3C;
        // In this page 1 means a non-rotating medium; other values are revolutions per minute.
        // 7200 is 0x1C20, so bytes 4 and 5 become 0x1C and 0x20.
        uint16_t rate = text(*device, "media", "hdd") == "ssd" ? 1 : 7200;
        data[4] = static_cast<uint8_t>(rate >> 8);
        data[5] = static_cast<uint8_t>(rate);
        produced = 64;
    } else if (cdb[0] == 0x9E && (cdb[1] & 0x1F) == 0x10 && number(*device, "readCap16Fails", 0) == 0) {
        // READ CAPACITY returns the last block's address, not the count: 1953525168 blocks give
        // 1953525167. The zero test prevents a wrap to the largest 64-bit value. When
        // "readCap16Fails" is set, this branch is skipped and the command ends in CHECK CONDITION.
        uint64_t last = blocks == 0 ? 0 : blocks - 1;
        for (int i = 0; i < 8; ++i) data[i] = static_cast<uint8_t>(last >> (56 - 8 * i));
        for (int i = 0; i < 4; ++i) data[8 + i] = static_cast<uint8_t>(blockSize >> (24 - 8 * i));
        // The exponent gives logical blocks per physical block as a power of two: 3 with 512-byte
        // blocks means 4096-byte physical blocks.
        data[13] = static_cast<uint8_t>(number(*device, "exponent", 0) & 0x0F);
        produced = 32;
    } else if (cdb[0] == 0x25) {
        uint64_t last = blocks == 0 ? 0 : blocks - 1;
        // The 10-byte command has 32 bits for the address; 0xFFFFFFFF tells the initiator to use
        // the 16-byte one instead.
        uint32_t last32 = last > 0xFFFFFFFFull ? 0xFFFFFFFFu : static_cast<uint32_t>(last);
        for (int i = 0; i < 4; ++i) data[i] = static_cast<uint8_t>(last32 >> (24 - 8 * i));
        for (int i = 0; i < 4; ++i) data[4 + i] = static_cast<uint8_t>(blockSize >> (24 - 8 * i));
        produced = 8;
    } else if (cdb[0] == 0xA0) {
        json luns = device->contains("luns") && (*device)["luns"].is_array() ? (*device)["luns"] : json::array({0});
        uint32_t listLength = static_cast<uint32_t>(luns.size() * 8);
        // Resized because a long list can exceed 256 bytes. Three LUNs give a list length of 24
        // and 32 bytes in total, as the length leaves out the 8-byte header.
        data.assign(8 + listLength, 0);
        for (int i = 0; i < 4; ++i) data[i] = static_cast<uint8_t>(listLength >> (24 - 8 * i));
        for (size_t i = 0; i < luns.size(); ++i) {
            uint64_t lun = 0;
            simcore::readNumber(luns[i], &lun);
            // The number goes into the second byte of its 8-byte entry, so just its low eight bits
            // are reported.
            data[8 + 8 * i + 1] = static_cast<uint8_t>(lun);
        }
        produced = static_cast<uint32_t>(data.size());
    } else if (cdb[0] == 0x1C && (cdb[1] & 1) != 0 && kind == "sep" &&
               topologySesPage(adapter, *device, cdb[2], &data)) {
        produced = static_cast<uint32_t>(data.size());
    } else {
        // Anything else: CHECK CONDITION.
        reply[12] = kCheckCondition;
        return kIocSuccess;
    }
    // A 96-byte INQUIRY answer asked for with length 36 returns 36 bytes. The reply carries the
    // count after both cuts, so the caller learns how much is valid.
    uint32_t n = produced < length ? produced : length;
    if (n > dataInSize) n = dataInSize;
    if (dataIn != nullptr) std::memcpy(dataIn, data.data(), n);
    put32(reply, 20, n);
    return kIocSuccess;
}

}  // namespace iocsim

namespace iocsim {

uint16_t topologySep(json& adapter, const uint8_t* frame, uint32_t frameSize, uint8_t* reply, uint32_t replySize,
                     bool* changed) {
    if (frameSize < 32 || replySize < 24) return kIocInvalidField;
    std::memset(reply, 0, replySize < 24 ? replySize : 24);
    reply[3] = frame[3];
    uint8_t action = frame[4];
    uint8_t flags = frame[5];
    uint16_t slot = static_cast<uint16_t>(frame[28] | (frame[29] << 8));
    uint16_t handle = static_cast<uint16_t>(frame[30] | (frame[31] << 8));
    // Action 0 writes the status word and 1 reads it; addressing other than by enclosure handle
    // and slot is refused.
    if (flags != 1 || (action != 0 && action != 1)) return kIocInvalidField;
    if (!adapter.contains("topology") || !adapter["topology"].contains("enclosures")) return kIocInvalidField;
    for (json& e : adapter["topology"]["enclosures"]) {
        if (handleOf(e) != handle) continue;
        uint64_t first = number(e, "startSlot", 0);
        uint64_t count = number(e, "numSlots", 0);
        // The processor's own slot follows the drive slots.
        if (slot < first || slot > first + count) return kIocInvalidField;
        std::string key = std::to_string(slot);
        // Created for a read as well, so the lookup below has an object to search; a slot without
        // a stored word reads as 0.
        if (!e.contains("slotStatus") || !e["slotStatus"].is_object()) e["slotStatus"] = json::object();
        if (action == 0) {
            e["slotStatus"][key] = get32(frame, 12);
            *changed = true;
        }
        // Read back from the model, so a write answers with the word just stored.
        put32(reply, 20, static_cast<uint32_t>(number(e["slotStatus"], key.c_str(), 0)));
        return kIocSuccess;
    }
    return kIocInvalidField;
}

}  // namespace iocsim
