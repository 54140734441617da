// ATA, NVMe, SMP and the remaining SCSI answers of the simulated topology's devices, and the
// microcode staging they share.
#include "platform/iocsim/DevicePassthru.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "platform/iocsim/Bytes.h"
#include "platform/iocsim/SasLinks.h"
#include "platform/iocsim/Topology.h"

namespace iocsim {

namespace {

const uint16_t kIocDeviceNotThere = 0x43;
const uint16_t kIocUnderrun = 0x45;
const uint16_t kIocResponseOverrun = 0x91;
const uint8_t kCheckCondition = 0x02;
const uint32_t kBlock = 512;
// The head is the eight magic bytes, four revision characters at 8 and the total length at 12, so
// a first piece shorter than this cannot be judged and is refused.
const uint32_t kImageHead = 16;
// An exclusive bound: stage refuses a length equal to it, and the length counts the head as well
// as the body.
const uint32_t kMaxImage = 16u << 20;
const char kImageMagic[] = "SIMDRVFW";
// IDENTIFY word 76: the SATA generations the drive supports (bits 1-3: 1.5, 3 and 6 Gbit/s).
const uint32_t kSataSpeedsAt = 152;
// A MODE SENSE (6) answer holds at most 255 bytes: its header, the page's and five phys.
const uint8_t kMaxPhyDescriptors = 5;
// With five descriptors the answer is 4 + 8 + 5 * 48 = 252 bytes and its length byte holds 251; a
// sixth would make 300, which one byte cannot state.
const uint32_t kPhyDescriptorSize = 48;
// A link of a device the topology attaches nowhere.
const uint16_t kNoParent = 0xFFFF;

// A member that is missing or not a string counts as absent, so a state file with the wrong type
// yields the fallback and no exception.
std::string textOf(const json& o, const char* member, const char* fallback) {
    if (o.is_object() && o.contains(member) && o[member].is_string()) return o[member].get<std::string>();
    return fallback;
}

// Returns a pointer into the adapter itself, so what callers change through it lands in the kept
// state. Each contains test precedes its index because operator[] on a mutable json object would
// insert the missing member.
json* devices(json& adapter) {
    if (!adapter.is_object() || !adapter.contains("topology")) return nullptr;
    json& t = adapter["topology"];
    if (!t.is_object() || !t.contains("devices") || !t["devices"].is_array()) return nullptr;
    return &t["devices"];
}

// The first match in list order wins. A device without a "handle" reads as 0 and so answers to
// handle 0; the kind test keeps expanders and drives apart even where they share a number.
json* byHandle(json& adapter, uint16_t handle, bool expanders) {
    json* list = devices(adapter);
    if (list == nullptr) return nullptr;
    for (json& d : *list) {
        bool expander = textOf(d, "kind", "sas") == "expander";
        if ((number(d, "handle", 0) & 0xFFFF) == handle && expander == expanders) return &d;
    }
    return nullptr;
}

// Pads with spaces and cuts at width without a terminator, so p needs exactly width writable
// bytes.
void field(uint8_t* p, const std::string& s, size_t width) {
    for (size_t i = 0; i < width; ++i) p[i] = static_cast<uint8_t>(i < s.size() ? s[i] : ' ');
}

// An ATA string: two characters per word, the first in the high byte.
void ataString(uint8_t* p, const std::string& s, size_t width) {
    // Flipping the lowest index bit swaps each pair: "0001" is laid down as "0010". The width has
    // to be even, since for an odd one the last character would land one byte past the field.
    for (size_t i = 0; i < width; ++i) p[i ^ 1] = static_cast<uint8_t>(i < s.size() ? s[i] : ' ');
}

void put64(uint8_t* p, size_t at, uint64_t v) {
    put32(p, at, static_cast<uint32_t>(v));
    put32(p, at + 4, static_cast<uint32_t>(v >> 32));
}

std::string modelOf(const json& d) { return textOf(d, "model", textOf(d, "product", "SIMDISK").c_str()); }

// Fills exactly one 512-byte block, which id must have room for. IDENTIFY words are addressed by
// byte here, so word 60 is at 120 and word 100 at 200.
void identifyData(const json& d, uint16_t sataSpeeds, uint8_t* id) {
    std::memset(id, 0, kBlock);
    uint64_t blocks = number(d, "blocks", 1953525168ull);
    put16(id, 0, 0x0040);
    ataString(id + 20, textOf(d, "serial", "SIMSERIAL"), 20);
    ataString(id + 46, textOf(d, "revision", "0001"), 8);
    ataString(id + 54, modelOf(d), 40);
    // The 28-bit sector count saturates: the default 1953525168 blocks exceed 0x0FFFFFFF
    // (268435455), so this word pair reads the limit and the full count is found in the 48-bit
    // field at byte 200.
    put32(id, 120, blocks > 0x0FFFFFFFull ? 0x0FFFFFFFu : static_cast<uint32_t>(blocks));
    put16(id, kSataSpeedsAt, sataSpeeds);
    put16(id, 166, 0x0400);  // 48-bit addressing
    put64(id, 200, blocks);
    // Word 217 is the rotation rate, where 1 means a non-rotating medium and other values here are
    // revolutions per minute.
    put16(id, 434, textOf(d, "media", "hdd") == "ssd" ? 1 : 7200);
}

// The first link of d, or one to no parent with its own address.
SasLink firstLink(const json& d) {
    std::vector<SasLink> links = sasLinksOf(d);
    return links.empty() ? SasLink{kNoParent, 0, 0, number(d, "sasAddress", 0)} : links[0];
}

// The fastest rate d's phy on the link can take: its "maxRate", else the rate the link negotiated.
uint8_t topRate(json& adapter, const json& d, const SasLink& link) {
    // Callers mask the result to its low four bits. The link's rate is worked out even when
    // "maxRate" is present, because it is passed as the fallback argument.
    return static_cast<uint8_t>(number(d, "maxRate", sasLinkRate(adapter, d, link)));
}

// IDENTIFY word 76 of a SATA drive: its "sataSpeeds", else the generations up to its top rate;
// 6 Gbit/s is the last generation, so a faster rate takes all three.
uint16_t sataSpeeds(json& adapter, const json& d) {
    // A configured value is reported as it stands, without regard to the link, so a drive can
    // claim generations its rate would not give.
    if (d.contains("sataSpeeds")) return static_cast<uint16_t>(number(d, "sataSpeeds", 0));
    // Rate codes 0x8, 0x9 and 0xA are 1.5, 3 and 6 Gbit/s. A top rate of 0x9 gives 0x06, bits 1
    // and 2; a 12 Gbit/s code 0xB gives 0x0E; a code below 0x8 reports no generation.
    const uint8_t rate = topRate(adapter, d, firstLink(d)) & 0x0F;
    if (rate >= 0xA) return 0x0E;
    if (rate == 0x9) return 0x06;
    return rate == 0x8 ? 0x02 : 0;
}

// Microcode staging. 0 staged, 1 image complete, or a refusal: -1 not an image, -2 out of
// order, -3 more than the image holds.
int stage(json& d, uint32_t offset, const uint8_t* data, uint32_t n, bool* changed) {
    *changed = true;
    // Offset 0 starts over: an unfinished or complete but unactivated image is dropped before the
    // new one is checked, so a refused first piece also loses the old stage. That is why changed
    // is set up front, even for refusals.
    if (offset == 0) {
        d.erase("fwStage");
        // The size test stands first so that neither the magic nor the length is read from a piece
        // too short to hold them, including an empty piece with a null pointer.
        if (n < kImageHead || std::memcmp(data, kImageMagic, 8) != 0) return -1;
        uint32_t length = get32(data, 12);
        if (length < kImageHead || length >= kMaxImage) return -1;
        // Just the revision, the length and a byte count are kept; the image's body is not stored.
        // The new stage then goes through the same order and size checks below as a later piece
        // does.
        d["fwStage"] = {
            {"revision", std::string(reinterpret_cast<const char*>(data) + 8, 4)}, {"length", length}, {"received", 0}};
    }
    if (!d.contains("fwStage")) return -2;
    json& s = d["fwStage"];
    uint32_t received = static_cast<uint32_t>(number(s, "received", 0));
    uint32_t length = static_cast<uint32_t>(number(s, "length", 0));
    // Pieces must follow each other without gap or repeat. A wrong offset discards the whole
    // stage, so the sender has to begin again at offset 0.
    if (offset != received) {
        d.erase("fwStage");
        return -2;
    }
    // Whole blocks may carry padding past the image's end.
    if (received + n > length && received + n - length >= kBlock) {
        // For a 1000-byte image, two 512-byte pieces reach 1024, 24 past the end, which passes as
        // padding. A further 512 would reach 1536, 536 past the end, and comes here.
        d.erase("fwStage");
        return -3;
    }
    received += n;
    s["received"] = received;
    // The count may pass the length because padding is included, hence the comparison with >=. A
    // complete stage stays in place until activate takes it or another piece replaces or discards
    // it.
    return received >= length ? 1 : 0;
}

// Takes effect only on a complete stage. The fallbacks 0 and 1 make a stage lacking its numbers
// count as incomplete. It does not report a change itself, so the caller or the preceding stage
// call must have set the flag.
bool activate(json& d) {
    if (!d.contains("fwStage") || number(d["fwStage"], "received", 0) < number(d["fwStage"], "length", 1)) return false;
    d["revision"] = textOf(d["fwStage"], "revision", "0001");
    d["activations"] = number(d, "activations", 0) + 1;
    // Dropping the stage makes a second activation without a new image return false, so the
    // counter rises once per image.
    d.erase("fwStage");
    return true;
}

// ATA command engine of a SATA drive: the ATA error register (0 done, 4 aborted).
uint8_t ataCommand(json& d, uint16_t speeds, const uint8_t* regs, const uint8_t* out, uint32_t outSize, uint8_t* in,
                   uint32_t inSize, uint32_t* transferred, bool* changed) {
    // regs: command, features, count (low, high), offset in blocks (low, high)
    *transferred = 0;
    uint8_t command = regs[0];
    if (command == 0xEC) {
        uint8_t id[kBlock];
        identifyData(d, speeds, id);
        // A short buffer gets the front of the block and no error; the caller learns the shortened
        // size through transferred.
        uint32_t n = inSize < kBlock ? inSize : kBlock;
        if (in != nullptr) std::memcpy(in, id, n);
        *transferred = n;
        return 0;
    }
    if (command != 0x92) return 4;
    // Count and offset are 16-bit block numbers, so the largest product, 65535 * 512 = 33553920,
    // fits in 32 bits. An offset field of 8 means byte 4096.
    uint32_t count = regs[2] | (regs[3] << 8);
    uint32_t offset = (regs[4] | (regs[5] << 8)) * kBlock;
    uint32_t n = count * kBlock;
    if (n > outSize || out == nullptr) return 4;
    uint8_t sub = regs[1];
    // Subcommand 0x07 carries the whole image in one transfer, so anything but a complete image
    // aborts, a merely staged part included. Subcommand 0x03 carries it piece by piece at the
    // given offset.
    if (sub == 0x07) {
        if (stage(d, 0, out, n, changed) != 1) return 4;
    } else if (sub == 0x03) {
        int r = stage(d, offset, out, n, changed);
        if (r < 0) return 4;
        // More pieces are due: the command succeeds, but the drive keeps its old revision until
        // the piece that completes the image.
        if (r == 0) {
            *transferred = n;
            return 0;
        }
    } else {
        return 4;
    }
    activate(d);
    *transferred = n;
    return 0;
}

// Writes one command's answer into the exchange's buffers. It holds a reference, so it must not
// outlive that exchange, and it relies on deviceScsiIo having cleared the first 28 reply bytes.
struct ScsiAnswer {
    const Exchange& x;
    bool senseFormatKnown = true;

    // The SCSI status is set before the sense buffer is looked at: without room for 18 bytes the
    // command still fails, while the sense flag and sense count stay zero.
    void checkCondition(uint8_t key, uint8_t asc, uint8_t ascq, uint8_t format = 0x70) {
        x.reply[12] = kCheckCondition;
        if (x.sense == nullptr || x.senseSize < 18) return;
        std::memset(x.sense, 0, 18);
        // Descriptor formats 0x72 and 0x73 hold key, ASC and ASCQ in bytes 1 to 3. The fixed
        // formats 0x70 and 0x71 hold them in bytes 2, 12 and 13, and their byte 7 counts the 10
        // bytes that follow the first eight.
        if (format == 0x72 || format == 0x73) {
            x.sense[0] = format;
            x.sense[1] = key;
            x.sense[2] = asc;
            x.sense[3] = ascq;
        } else if (format == 0x70 || format == 0x71) {
            x.sense[0] = format;
            x.sense[2] = key;
            x.sense[7] = 10;
            x.sense[12] = asc;
            x.sense[13] = ascq;
        } else {
            // For a format that is neither fixed nor descriptor just the response code is given;
            // key, ASC and ASCQ remain zero.
            x.sense[0] = format;
        }
        x.reply[13] = 0x01;
        put32(x.reply, 24, 18);
    }
    // The transfer is the smallest of the answer, the length the frame asks for and the caller's
    // buffer. A 572-byte page asked for with 64 bytes moves 64, and that number goes into the
    // reply, where cutShort later reads it.
    void data(const uint8_t* bytes, uint32_t n) {
        uint32_t asked = get32(x.frame, 28);
        if (n > asked) n = asked;
        if (n > x.dataInSize) n = x.dataInSize;
        if (x.dataIn != nullptr) std::memcpy(x.dataIn, bytes, n);
        put32(x.reply, 20, n);
    }
};

// A fault sense rule of the device: answered instead of the command while it lasts.
bool faultSense(json& d, ScsiAnswer& a, bool* changed) {
    // Runs ahead of the command's own handling, so a faulted WRITE BUFFER stages nothing. A rule
    // for another operation code neither answers nor spends one of its "times".
    if (!d.contains("sense") || !d["sense"].is_object()) return false;
    json& rule = d["sense"];
    // A rule may hold for one operation code only.
    if (rule.contains("opcode") && number(rule, "opcode", 0) != a.x.frame[64]) return false;
    // The defaults 2, 4 and 1 are the sense of a unit that is not ready but becoming ready.
    a.checkCondition(static_cast<uint8_t>(number(rule, "key", 2)), static_cast<uint8_t>(number(rule, "asc", 4)),
                     static_cast<uint8_t>(number(rule, "ascq", 1)), static_cast<uint8_t>(number(rule, "format", 0x70)));
    d["senseAnswered"] = number(d, "senseAnswered", 0) + 1;
    if (rule.contains("times")) {
        // With "times" 3 the rule answers three commands: it is rewritten to 2, then 1, then
        // erased. A rule without the member lasts until something else removes it. The reference
        // rule is dead after the erase and must not be used below it.
        uint64_t left = number(rule, "times", 1);
        if (left <= 1)
            d.erase("sense");
        else
            rule["times"] = left - 1;
    }
    *changed = true;
    return true;
}

void writeBuffer(json& d, ScsiAnswer& a, bool* changed) {
    const uint8_t* cdb = a.x.frame + 64;
    uint8_t mode = cdb[1] & 0x1F;
    // Both the buffer offset and the length are 24-bit big-endian numbers in bytes, unlike the
    // block counts of the ATA command.
    uint32_t offset = (cdb[3] << 16) | (cdb[4] << 8) | cdb[5];
    uint32_t length = (cdb[6] << 16) | (cdb[7] << 8) | cdb[8];
    if (length > a.x.dataOutSize || (length != 0 && a.x.dataOut == nullptr)) {
        a.checkCondition(5, 0x24, 0);
        return;
    }
    int r = 0;
    // Mode 0x05 brings the whole image and activates it, 0x07 brings pieces and activates on the
    // last, 0x0E brings pieces and leaves activation to a later 0x0F.
    switch (mode) {
        case 0x05:
            r = stage(d, 0, a.x.dataOut, length, changed);
            // An incomplete image in the one-transfer mode becomes a refusal, answered below with
            // ASC 0x26.
            if (r == 0) r = -3;
            break;
        case 0x07:
        case 0x0E:
            r = stage(d, offset, a.x.dataOut, length, changed);
            break;
        case 0x0F:
            // Without a complete stage the activation is a command sequence error, ASC 0x2C.
            if (!activate(d)) a.checkCondition(5, 0x2C, 0);
            *changed = true;
            return;
        default:
            a.checkCondition(5, 0x24, 0);
            return;
    }
    if (r < 0) {
        // A piece out of order is the CDB's fault, ASC 0x24 for its offset field; a bad or
        // oversized image is the parameter data's, ASC 0x26.
        a.checkCondition(5, r == -2 ? 0x24 : 0x26, 0);
        return;
    }
    if (r == 1 && mode != 0x0E) activate(d);
}

void ataPassThrough12(json& adapter, json& d, ScsiAnswer& a, bool* changed) {
    const uint8_t* cdb = a.x.frame + 64;
    if (textOf(d, "kind", "sas") != "sata") {
        a.checkCondition(5, 0x20, 0);
        return;
    }
    // Order as ataCommand expects it: command, features, count, then the three LBA bytes. DOWNLOAD
    // MICROCODE uses the low LBA byte as the high half of its block count and the other two as the
    // block offset.
    uint8_t regs[6] = {cdb[9], cdb[3], cdb[4], cdb[5], cdb[6], cdb[7]};
    std::vector<uint8_t> in(kBlock, 0);
    uint32_t transferred = 0;
    uint8_t error = ataCommand(d, sataSpeeds(adapter, d), regs, a.x.dataOut, a.x.dataOutSize, in.data(), kBlock,
                               &transferred, changed);
    if (error != 0) {
        a.checkCondition(0x0B, 0, 0);
        return;
    }
    // For a microcode download, transferred counts bytes sent to the drive and may exceed the
    // 512-byte vector, so passing it to data would read past the end. Such a command leaves the
    // reply's transfer count at 0.
    if (cdb[9] == 0xEC) a.data(in.data(), transferred);
}

void modeSense(const json& d, ScsiAnswer& a) {
    const uint8_t* cdb = a.x.frame + 64;
    bool ten = cdb[0] == 0x5A;
    uint32_t head = ten ? 8 : 4;
    std::vector<uint8_t> b(head + 8, 0);
    uint8_t* page = b.data() + head;
    page[0] = 0x19;
    page[1] = 0x06;
    // The protocol identifier: 8 for ATA, 6 for SAS.
    page[2] = textOf(d, "kind", "sas") == "sata" ? 0x08 : 0x06;
    put16(page, 4, 0xD007);  // 2000 ms, big-endian
    put16(page, 6, 0xD007);
    // The mode data length leaves out its own field, two bytes in the ten-byte form and one in the
    // six-byte form: 16 - 2 = 14 or 12 - 1 = 11.
    if (ten)
        b[1] = static_cast<uint8_t>(b.size() - 2);
    else
        b[0] = static_cast<uint8_t>(b.size() - 1);
    a.data(b.data(), static_cast<uint32_t>(b.size()));
}

// The SAS ports of the drive d: the devices of its kind in its enclosure slot, in the topology's
// order; d alone when it has no slot.
std::vector<const json*> portsOf(json& adapter, const json& d) {
    // The pointers lead into the adapter's device list, or to d itself, and hold only while that
    // list is not changed.
    std::vector<const json*> ports;
    json* list = devices(adapter);
    if (list != nullptr && d.contains("enclosure") && d.contains("slot"))
        for (const json& o : *list)
            if (o.contains("enclosure") && o.contains("slot") && o["enclosure"] == d["enclosure"] &&
                o["slot"] == d["slot"] && textOf(o, "kind", "sas") == textOf(d, "kind", "sas"))
                ports.push_back(&o);
    if (ports.empty()) ports.push_back(&d);
    return ports;
}

// Phy control and discovery (mode page 0x19 subpage 1): one descriptor per link of each of the
// drive's ports, byte 33 its programmed maximum rate ("programmedMaxRate", else the hardware one)
// in the high half and its hardware maximum in the low half.
void phyControlPage(json& adapter, const json& d, ScsiAnswer& a) {
    const uint32_t head = 4;
    std::vector<uint8_t> b(head + 8, 0);
    uint8_t phys = 0;
    for (const json* port : portsOf(adapter, d)) {
        std::vector<SasLink> links = sasLinksOf(*port);
        // A port attached nowhere still gets one descriptor; its parent is kNoParent, so the
        // attached type and negotiated rate stay zero.
        if (links.empty()) links.push_back(firstLink(*port));
        for (const SasLink& link : links) {
            if (phys == kMaxPhyDescriptors) break;
            std::vector<uint8_t> e(kPhyDescriptorSize, 0);
            const uint8_t top = topRate(adapter, *port, link) & 0x0F;
            const uint8_t programmed = static_cast<uint8_t>(number(*port, "programmedMaxRate", top) & 0x0F);
            // Numbering runs on across ports, so the second port of a two-port drive with one link
            // each is phy 1.
            e[1] = phys++;
            if (link.parent != kNoParent) {
                e[4] = link.parent == 0 ? 0x10 : 0x20;  // attached: the controller's end device, an expander
                e[5] = sasLinkRate(adapter, *port, link) & 0x0F;
            }
            // SAS addresses go out most significant byte first.
            for (int i = 0; i < 8; ++i) e[8 + i] = static_cast<uint8_t>(link.address >> (56 - 8 * i));
            e[32] = 0x88;  // programmed and hardware minimum: 1.5 Gbit/s
            // A drive capped at 0x9 on hardware able to do 0xB reports 0x9B.
            e[33] = static_cast<uint8_t>(programmed << 4 | top);
            b.insert(b.end(), e.begin(), e.end());
        }
    }
    // Taken only after the last insert, because growing the vector may move its storage.
    uint8_t* page = b.data() + head;
    page[0] = 0x40 | 0x19;  // subpage format
    page[1] = 0x01;
    // A subpage's length leaves out its own first four bytes. Two phys make b 4 + 8 + 96 = 108
    // bytes, so the page length is 100 and the header's length byte 107.
    const uint16_t length = static_cast<uint16_t>(b.size() - head - 4);
    page[2] = static_cast<uint8_t>(length >> 8);
    page[3] = static_cast<uint8_t>(length);
    page[5] = 0x06;  // SAS
    page[7] = phys;
    b[0] = static_cast<uint8_t>(b.size() - 1);
    a.data(b.data(), static_cast<uint32_t>(b.size()));
}

// A read the device cuts short after its "underrun" bytes: the transfer count lowered, IOC status
// 0x45, and nothing past the cut arrives.
void cutShort(const json& d, const Exchange& x, uint16_t* status) {
    // Has to run after the answer is complete, since it works from the transfer count and status
    // already in the reply. A missing or zero "underrun" means no cut.
    const uint64_t cut = number(d, "underrun", 0);
    // Bounding the count by the buffer keeps the clearing below inside it.
    const uint32_t moved = std::min(get32(x.reply, 20), x.dataInSize);
    // Failed commands and transfers no longer than the cut are left as they are. With 252 bytes
    // moved and a cut at 100, the count becomes 100 and bytes 100 to 251 are cleared.
    if (cut == 0 || *status != kIocSuccess || x.reply[12] != 0 || moved <= cut) return;
    put32(x.reply, 20, static_cast<uint32_t>(cut));
    if (x.dataIn != nullptr) std::memset(x.dataIn + cut, 0, moved - cut);
    *status = kIocUnderrun;
}

void ataInformationPage(json& adapter, const json& d, ScsiAnswer& a) {
    std::vector<uint8_t> b(572, 0);
    b[1] = 0x89;
    // The page length 0x0238 is 568, the 572 bytes less the four-byte header.
    b[2] = 0x02;
    b[3] = 0x38;
    field(&b[8], "SIMSAT", 8);
    field(&b[16], "SAT LAYER", 16);
    field(&b[32], "0001", 4);
    b[36] = 0x34;
    b[56] = 0xEC;
    // The IDENTIFY block occupies bytes 60 to 571, exactly the rest of the vector, and carries the
    // same data the drive gives to the ATA command.
    identifyData(d, sataSpeeds(adapter, d), &b[60]);
    a.data(b.data(), static_cast<uint32_t>(b.size()));
}

}  // namespace

bool deviceScsiIo(json& adapter, const Exchange& x, bool* changed, uint16_t* status) {
    // The CDB's 16 bytes begin at 64, and a check condition writes the sense count at reply bytes
    // 24 to 27, hence the minimums 80 and 28.
    if (x.frameSize < 80 || x.replySize < 28) return false;
    json* d = byHandle(adapter, static_cast<uint16_t>(x.frame[0] | (x.frame[1] << 8)), false);
    if (d == nullptr) return false;
    const uint8_t* cdb = x.frame + 64;
    ScsiAnswer a{x};
    // Cleared before anything answers, because the helpers set only the fields they need and a
    // zero SCSI status stands for success.
    std::memset(x.reply, 0, 28);
    x.reply[3] = x.frame[3];
    *status = kIocSuccess;
    if (faultSense(*d, a, changed)) return true;
    bool sata = textOf(*d, "kind", "sas") == "sata";
    switch (cdb[0]) {
        case 0x3B:
            writeBuffer(*d, a, changed);
            return true;
        case 0xA1:
            ataPassThrough12(adapter, *d, a, changed);
            return true;
        case 0x1A:
        case 0x5A:
            if ((cdb[2] & 0x3F) != 0x19) return false;
            if (cdb[0] == 0x1A && cdb[3] == 0x01) {
                // A SATA drive behind the translation layer has no SAS phys.
                if (sata)
                    a.checkCondition(5, 0x24, 0);
                else
                    phyControlPage(adapter, *d, a);
                // Has no effect after a check condition, whose SCSI status is not zero.
                cutShort(*d, x, status);
                return true;
            }
            modeSense(*d, a);
            return true;
        case 0x12:
            // Answered here only for the vital product data page 0x89 of a SATA drive; other
            // inquiries go on to the general answer.
            if ((cdb[1] & 1) == 0 || cdb[2] != 0x89 || !sata) break;
            ataInformationPage(adapter, *d, a);
            cutShort(*d, x, status);
            return true;
        default:
            break;
    }
    // A device with an "underrun" needs its general answer made here, so that it can be cut
    // afterwards; for the others false hands the command back to the caller.
    if (number(*d, "underrun", 0) == 0) return false;
    *status = topologyScsiIo(adapter, x.frame, x.frameSize, x.reply, x.replySize, x.dataIn, x.dataInSize);
    cutShort(*d, x, status);
    return true;
}

uint16_t sataPassthru(json& adapter, const Exchange& x, bool* changed) {
    // The 20-byte command FIS begins at frame byte 28 and the reply's transfer count ends at byte
    // 47, so both need 48 bytes.
    if (x.frameSize < 48 || x.replySize < 48) return kIocInvalidField;
    std::memset(x.reply, 0, 48);
    x.reply[3] = x.frame[3];
    json* d = byHandle(adapter, static_cast<uint16_t>(x.frame[0] | (x.frame[1] << 8)), false);
    if (d == nullptr) return kIocDeviceNotThere;
    if (textOf(*d, "kind", "sas") != "sata") return kIocInvalidField;
    const uint8_t* fis = x.frame + 28;
    // 0x27 marks a register FIS from host to device, the one form understood here.
    if (fis[0] != 0x27) return kIocInvalidField;
    uint32_t length = get32(x.frame, 24);
    // The same register order as in ataPassThrough12, picked from the FIS: byte 12 is the low
    // count and byte 4, the low LBA, its high half for a microcode download.
    uint8_t regs[6] = {fis[2], fis[3], fis[12], fis[4], fis[5], fis[6]};
    uint32_t transferred = 0;
    // The frame's data length limits both directions, so a buffer larger than the frame announces
    // is not used in full.
    uint32_t inSize = x.dataInSize < length ? x.dataInSize : length;
    uint32_t outSize = x.dataOutSize < length ? x.dataOutSize : length;
    uint8_t error =
        ataCommand(*d, sataSpeeds(adapter, *d), regs, x.dataOut, outSize, x.dataIn, inSize, &transferred, changed);
    uint8_t* status = x.reply + 20;
    status[0] = 0x34;
    // An aborted command sets the error bit in the returned FIS and still ends with IOC success:
    // the controller did its part, and the drive's refusal is found only in the FIS.
    status[2] = error != 0 ? 0x51 : 0x50;
    status[3] = error;
    put32(x.reply, 44, transferred);
    return kIocSuccess;
}

uint16_t nvmeEncapsulated(json& adapter, const Exchange& x) {
    // The 64-byte NVMe command follows 32 bytes of request header.
    if (x.frameSize < 32 + 64 || x.replySize < 24) return kIocInvalidField;
    std::memset(x.reply, 0, 24);
    x.reply[3] = x.frame[3];
    json* d = byHandle(adapter, static_cast<uint16_t>(x.frame[0] | (x.frame[1] << 8)), false);
    if (d == nullptr) return kIocDeviceNotThere;
    if (textOf(*d, "kind", "sas") != "nvme") return kIocInvalidField;
    const uint8_t* cmd = x.frame + 32;
    uint32_t length = get32(x.frame, 28);
    std::vector<uint8_t> data(4096, 0);
    uint16_t statusCode = 0;
    // Opcode 0x06 is Identify and byte 40 selects the structure: 1 the controller, 0 a namespace.
    if (cmd[0] == 0x06 && cmd[40] == 0x01) {
        put16(data.data(), 0, static_cast<uint16_t>(number(*d, "vendorId", 0x1F1F)));
        field(&data[4], textOf(*d, "serial", "SIMSERIAL"), 20);
        field(&data[24], modelOf(*d), 40);
        field(&data[64], textOf(*d, "revision", "0001"), 8);
        data[77] = 5;
    } else if (cmd[0] == 0x06 && cmd[40] == 0x00) {
        uint64_t blocks = number(*d, "blocks", 1953525168ull);
        // Size, capacity and use are the same number, so the namespace appears fully allocated.
        put64(data.data(), 0, blocks);
        put64(data.data(), 8, blocks);
        put64(data.data(), 16, blocks);
        uint32_t size = static_cast<uint32_t>(number(*d, "blockSize", 512));
        uint8_t shift = 0;
        while ((1u << shift) < size && shift < 31) ++shift;
        // The block size is given as a power of two: 512 gives 9 and 4096 gives 12. A size between
        // powers is rounded up, so 520 gives 10.
        data[130] = shift;
    } else {
        statusCode = cmd[0] == 0x06 ? 0x02 : 0x01;  // invalid field, invalid opcode
    }
    if (statusCode != 0) {
        // A failed command leaves a 16-byte completion entry in the sense buffer, with the command
        // identifier copied from command bytes 2 and 3. The status is shifted by one because bit 0
        // is the phase tag: code 0x02 is stored as 0x0004.
        if (x.sense != nullptr && x.senseSize >= 16) {
            std::memset(x.sense, 0, 16);
            x.sense[12] = cmd[2];
            x.sense[13] = cmd[3];
            put16(x.sense, 14, static_cast<uint16_t>(statusCode << 1));
        }
        // Tells the host that an error entry exists, since the IOC status stays success; it is set
        // even when the sense buffer has no room for the entry.
        put16(x.reply, 16, 1);
        return kIocSuccess;
    }
    uint32_t n = length < data.size() ? length : static_cast<uint32_t>(data.size());
    if (n > x.dataInSize) n = x.dataInSize;
    if (x.dataIn != nullptr) std::memcpy(x.dataIn, data.data(), n);
    return kIocSuccess;
}

uint16_t smpPassthru(const json& adapter, const Exchange& x) {
    if (x.frameSize < 36 || x.replySize < 24) return kIocInvalidField;
    std::memset(x.reply, 0, 24);
    x.reply[3] = x.frame[3];
    uint64_t address = get32(x.frame, 16) | (static_cast<uint64_t>(get32(x.frame, 20)) << 32);
    uint32_t requestLength = x.frame[4] | (x.frame[5] << 8);
    // At least the four header bytes must be present and lie inside the frame, which makes
    // request[0] and request[1] readable below.
    if (requestLength < 4 || 32 + requestLength > x.frameSize) return kIocInvalidField;
    const json* expander = nullptr;
    // Both arms lvalues: the devices are looked at where they stand, not copied.
    static const json noDevices = json::array();
    const json& list = adapter.contains("topology") && adapter["topology"].contains("devices")
                           ? adapter["topology"]["devices"]
                           : noDevices;
    // The search does not stop at a match, so of two expanders with one address the last in the
    // list answers.
    for (const json& d : list)
        if (textOf(d, "kind", "sas") == "expander" && number(d, "sasAddress", 0) == address) expander = &d;
    if (expander == nullptr) return kIocDeviceNotThere;
    const uint8_t* request = x.frame + 32;
    uint32_t phys = static_cast<uint32_t>(number(*expander, "numPhys", 12));
    // The short eight-byte answer serves refusals; the two known functions replace it with their
    // full size and must then set the frame type again.
    std::vector<uint8_t> response(8, 0);
    response[0] = 0x41;
    response[1] = request[1];
    if (request[0] != 0x40) {
        response[2] = 0x01;
    } else if (request[1] == 0x00) {
        response.assign(32, 0);
        response[0] = 0x41;
        response[2] = static_cast<uint8_t>(number(*expander, "reportGeneralResult", 0));
        response[3] = 6;
        // Without a "numPhys" the expander reports 12 phys, and the phy check in the discover
        // function uses the same number.
        response[9] = static_cast<uint8_t>(phys);
    } else if (request[1] == 0x10 && requestLength >= 12) {
        // Readable because the branch asks for a request of at least 12 bytes.
        uint8_t phy = request[9];
        response.assign(64, 0);
        response[0] = 0x41;
        response[1] = 0x10;
        response[3] = 15;
        response[9] = phy;
        bool refused = false;
        if (expander->contains("refusedPhys") && (*expander)["refusedPhys"].is_array())
            for (const json& r : (*expander)["refusedPhys"])
                if (r.is_number_unsigned() && r.get<uint32_t>() == phy) refused = true;
        // The phy number is echoed, but the addresses stay zero in this answer.
        if (phy >= phys || refused) {
            response[2] = 0x10;  // phy does not exist, or the expander refuses it
        } else {
            for (int i = 0; i < 8; ++i) response[16 + i] = static_cast<uint8_t>(address >> (56 - 8 * i));
            uint16_t self = static_cast<uint16_t>(number(*expander, "handle", 0));
            SasLink link{};
            const json* d = sasAttached(adapter, self, phy, &link);
            if (d == nullptr) {
                // The phy may lead back to the expander's own parent.
                for (const SasLink& up : sasLinksOf(*expander)) {
                    // The uplink matters only when its end on this expander is the phy asked
                    // about.
                    if (up.own != phy) continue;
                    for (const json& e : list)
                        if (up.parent != 0 && textOf(e, "kind", "sas") == "expander" &&
                            number(e, "handle", 0) == up.parent)
                            d = &e;
                    // Seen from the parent's side: both phy fields take the parent's phy number,
                    // so the common code below reports it as the attached phy, along with the
                    // parent expander's address or, failing one, the adapter's.
                    link = {up.parent, static_cast<uint8_t>(up.phy), static_cast<uint8_t>(up.phy),
                            d != nullptr ? number(*d, "sasAddress", 0) : number(adapter, "sasAddress", 0)};
                    // For a controller d stays null, so the block for attached devices is skipped
                    // and the initiator answer written here stands.
                    if (up.parent == 0) {
                        response[12] = 0x10;
                        response[14] = 0x0E;  // the controller: SSP, STP and SMP initiator
                        for (int i = 0; i < 8; ++i)
                            response[24 + i] = static_cast<uint8_t>(link.address >> (56 - 8 * i));
                        response[32] = static_cast<uint8_t>(up.phy);
                    }
                    break;
                }
            }
            if (d != nullptr) {
                std::string kind = textOf(*d, "kind", "sas");
                response[12] = kind == "expander" ? 0x20 : 0x10;
                response[13] = 0x0B;
                // Target protocol bits: 0x01 SATA, 0x02 SMP for an expander, 0x08 SSP for the
                // other kinds.
                response[15] = kind == "sata" ? 0x01 : kind == "expander" ? 0x02 : 0x08;
                for (int i = 0; i < 8; ++i) response[24 + i] = static_cast<uint8_t>(link.address >> (56 - 8 * i));
                response[32] = link.own;
            }
        }
    } else {
        response[2] = 0x01;  // unknown function
    }
    uint32_t room = x.replySize - 24;
    uint32_t n = static_cast<uint32_t>(response.size());
    // The full length is reported even when the copy is cut. With 56 reply bytes the room is 32: a
    // 64-byte answer copies 32, states 64 and returns the overrun status.
    put16(x.reply, 4, static_cast<uint16_t>(n));
    std::memcpy(x.reply + 24, response.data(), n < room ? n : room);
    return n > room ? kIocResponseOverrun : static_cast<uint16_t>(kIocSuccess);
}

}  // namespace iocsim
