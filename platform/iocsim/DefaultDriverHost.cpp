// The built-in driver host: an IT adapter with a shelf of SAS and SATA drives behind an expander
// and an NVMe drive on a PCIe lane, and an IR3 adapter whose RAID engine holds a RAID 1 volume and
// a hot spare.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "platform/iocsim/Bytes.h"
#include "platform/iocsim/Driver.h"

namespace iocsim {

namespace {

using Bytes = std::vector<uint8_t>;

// Drive sizes in 512-byte blocks.
const uint64_t k480Gb = 937703088, k1Tb = 1953525168, k2Tb = 3907029168;

void put64(uint8_t* p, size_t at, uint64_t v) {
    put32(p, at, static_cast<uint32_t>(v));
    put32(p, at + 4, static_cast<uint32_t>(v >> 32));
}

void putText(uint8_t* p, size_t at, const char* text) { std::memcpy(p + at, text, std::strlen(text)); }

// A page header: length in words at byte 1, number, type.
Bytes page(size_t size, uint8_t type, uint8_t number) {
    Bytes p(size, 0);
    p[1] = static_cast<uint8_t>(size / 4);
    p[2] = number;
    p[3] = type;
    return p;
}

// An extended page header: number, type 15, extended type, length in words at bytes 4-5.
Bytes extendedPage(size_t size, uint8_t extType, uint8_t number) {
    Bytes p(size, 0);
    p[2] = number;
    p[3] = 0x0F;
    put16(p.data(), 4, static_cast<uint16_t>(size / 4));
    p[6] = extType;
    return p;
}

json pageRecord(uint8_t type, uint8_t extType, uint8_t number, uint8_t attributes, const Bytes& b) {
    std::string hex = simcore::toHex(b.data(), b.size());
    json record = {{"type", type},   {"number", number}, {"attributes", attributes},
                   {"current", hex}, {"nvram", hex},     {"default", hex}};
    if (type == 0x0F) record["extType"] = extType;
    return record;
}

Bytes iocPage0(const json& pci) {
    Bytes p = page(28, 1, 0);
    put16(p.data(), 12, static_cast<uint16_t>(number(pci, "vendorId", 0x1E81)));
    put16(p.data(), 14, static_cast<uint16_t>(number(pci, "deviceId", 0x00E6)));
    p[16] = static_cast<uint8_t>(number(pci, "revision", 2));
    put32(p.data(), 20, 0x00010700);
    put16(p.data(), 24, static_cast<uint16_t>(number(pci, "subVendorId", 0x1E81)));
    put16(p.data(), 26, static_cast<uint16_t>(number(pci, "subDeviceId", 0x4050)));
    return p;
}

Bytes emptyLogPage() { return extendedPage(68, 0x14, 0); }

// Manufacturing page 0: chip name, chip revision, board name, assembly and tracer number.
Bytes mfgPage0(const char* board, const char* tracer) {
    Bytes p = page(76, 0x09, 0);
    putText(p.data(), 4, "QXS3916");
    putText(p.data(), 20, "B0");
    putText(p.data(), 28, board);
    putText(p.data(), 44, "03-50134-00001");
    putText(p.data(), 60, tracer);
    return p;
}

// Manufacturing page 5: the number of phys and each phy's SAS address (8 bytes from byte 16).
Bytes mfgPage5(uint8_t phys, uint64_t address) {
    Bytes p = page(16 + 8u * phys, 0x09, 5);
    p[4] = phys;
    for (uint8_t i = 0; i < phys; ++i) put64(p.data(), 16 + 8u * i, address + i);
    return p;
}

// Manufacturing page 7: one entry per phy, four phys to a connector: phys 0-3 on "C0"
// (receptacle 1), phys 4-7 on "C1" (receptacle 2), and so on.
Bytes mfgPage7(uint8_t phys) {
    Bytes p = page(36 + 28u * phys, 0x09, 7);
    p[32] = phys;
    for (uint8_t i = 0; i < phys; ++i) {
        const char name[3] = {'C', static_cast<char>('0' + i / 4), '\0'};
        putText(p.data(), 40 + 28u * i, name);
        p[57 + 28u * i] = static_cast<uint8_t>(i / 4 + 1);
    }
    return p;
}

// Manufacturing page 1: the board's VPD (an identifier string, the part and serial number, and the
// checksum that makes the bytes up to it sum to zero).
Bytes mfgPage1(const char* board, const char* serial) {
    Bytes vpd = {0x82, static_cast<uint8_t>(std::strlen(board)), 0};
    vpd.insert(vpd.end(), board, board + std::strlen(board));
    Bytes fields;
    auto keyword = [&fields](const char* key, const char* value) {
        fields.push_back(static_cast<uint8_t>(key[0]));
        fields.push_back(static_cast<uint8_t>(key[1]));
        fields.push_back(static_cast<uint8_t>(std::strlen(value)));
        fields.insert(fields.end(), value, value + std::strlen(value));
    };
    keyword("PN", "03-50134-00001");
    keyword("SN", serial);
    const size_t length = fields.size() + 4;  // the RV keyword and its checksum byte
    vpd.push_back(0x90);
    vpd.push_back(static_cast<uint8_t>(length));
    vpd.push_back(static_cast<uint8_t>(length >> 8));
    vpd.insert(vpd.end(), fields.begin(), fields.end());
    vpd.push_back('R');
    vpd.push_back('V');
    vpd.push_back(1);
    uint8_t sum = 0;
    for (uint8_t b : vpd) sum = static_cast<uint8_t>(sum + b);
    vpd.push_back(static_cast<uint8_t>(0x100 - sum));
    vpd.push_back(0x78);
    Bytes p = page(260, 0x09, 1);
    std::copy(vpd.begin(), vpd.end(), p.begin() + 4);
    return p;
}

// Manufacturing page 9: the adapter supports PCIe devices.
Bytes mfgPage9() {
    Bytes p = page(356, 0x09, 9);
    p[14] = 0x10;
    return p;
}

// PCIe IO unit pages 0 and 1 (extended): four lanes at up to 8 GT/s, lane 0 linked to the device
// with the handle.
Bytes pcieIoUnitPage0(uint16_t handle) {
    const uint8_t lanes = 4;
    Bytes p = extendedPage(16 + 20u * lanes, 0x1B, 0);
    p[12] = lanes;
    for (uint8_t i = 0; i < lanes; ++i) p[16 + 20u * i] = i;
    p[16 + 3] = 4;
    put16(p.data(), 16 + 8, handle);
    return p;
}

Bytes pcieIoUnitPage1() {
    const uint8_t lanes = 4;
    Bytes p = extendedPage(20 + 12u * lanes, 0x1B, 1);
    for (uint8_t i = 0; i < lanes; ++i) p[20 + 12u * i + 3] = 0x40;
    return p;
}

// IO unit page 0: the NVDATA versions, default and persistent.
Bytes ioUnitPage0(uint32_t version) {
    Bytes p = page(20, 0, 0);
    put32(p.data(), 12, version);
    put32(p.data(), 16, version);
    return p;
}

// IO unit page 11: two drives spun up at a time, two seconds apart.
Bytes ioUnitPage11() {
    Bytes p = page(48, 0, 11);
    p[8] = 2;
    p[9] = 2;
    return p;
}

// SAS IO unit page 1 (extended): no drive-type restriction in its control flags, every phy enabled.
Bytes sasIoUnitPage1(uint8_t phys) { return extendedPage(20 + 12u * phys, 0x10, 1); }

// SAS IO unit page 0 (extended): the first `linked` phys at 12 Gbit/s, the others without a device.
Bytes sasIoUnitPage0(uint8_t phys, uint8_t linked) {
    Bytes p = extendedPage(16 + 20u * phys, 0x10, 0);
    p[12] = phys;
    for (uint8_t i = 0; i < linked; ++i) p[16 + 20u * i + 3] = 0xBB;
    return p;
}

// IO unit page 7: the IOC's and the board's temperature sensors, in degrees Celsius (units 2).
Bytes ioUnitPage7(uint16_t ioc, uint16_t board) {
    Bytes p = page(40, 0, 7);
    put16(p.data(), 16, ioc);
    p[18] = 2;
    put16(p.data(), 20, board);
    p[22] = 2;
    return p;
}

// Manufacturing page 11: the host trace buffer, 1024 KB at most, 256 KB at least, given up in
// steps of 64 KB.
Bytes mfgPage11() {
    Bytes p = page(128, 0x09, 11);
    p[78] = 64;
    put16(p.data(), 80, 1024);
    put16(p.data(), 82, 256);
    return p;
}

// BIOS page 2 with no requested boot device.
Bytes biosPage2() { return page(112, 2, 2); }

// IOC page 6 of the IR3 personality: volume capabilities, drives per level, two volumes of up to
// eight drives.
Bytes iocPage6() {
    Bytes p = page(60, 1, 6);
    put32(p.data(), 4, 0x0E);
    p[8] = 10;
    p[9] = 2;
    p[10] = 10;
    p[12] = 2;
    p[13] = 2;
    p[14] = 3;
    p[20] = 2;
    p[21] = 8;
    p[22] = 2;
    put32(p.data(), 28, 0x10);  // RAID 0 stripe sizes: 16 blocks and up
    return p;
}

Bytes iocPage8() { return page(24, 1, 8); }

// Manufacturing page 4: the resync rate.
Bytes mfgPage4() {
    Bytes p = page(108, 0x09, 4);
    p[101] = 0x40;
    return p;
}

Bytes mfgPage10() {
    Bytes p = page(104, 0x09, 10);
    p[4] = 1;
    return p;
}

// A firmware image: the package version word at 28 and the firmware version at byte 20 of its
// header, or of a second header (at byte 512) that word 44 points to; its NVDATA of the version
// and subsystem device the adapter reports.
std::string firmwareImage(uint32_t package, uint32_t version, bool secondHeader, uint32_t nvdataVersion,
                          uint16_t subDevice) {
    // The image's signature words, at the header the extended images hang from.
    const size_t header = secondHeader ? 512 : 0;
    // At least the 512 bytes an image header read takes.
    Bytes p(secondHeader ? 768 : 512, 0);
    put32(p.data(), 28, package);
    if (secondHeader) put32(p.data(), 44, 512);
    put32(p.data(), header + 20, version);
    const uint32_t signature[4] = {0xEA000000u, 0x5AFAA55Au, 0xA55AFAA5u, 0x5AA55AFAu};
    for (size_t i = 0; i < 4; ++i) put32(p.data(), header + 4 * i, signature[i]);
    // One extended image, the NVDATA of the adapter (vendor 0x1E81, device 0x00E6, revision 2):
    // a 64-byte header (type 3, size, no next), its signature and version, and the product block
    // eight words on with the PCI ids.
    put32(p.data(), header + 48, static_cast<uint32_t>(p.size() - header));
    Bytes nvdata(64 + 32 + 64, 0);
    nvdata[0] = 3;
    put32(nvdata.data(), 8, static_cast<uint32_t>(nvdata.size()));
    put32(nvdata.data(), 64, 0x566F726Eu);
    put32(nvdata.data(), 64 + 8, nvdataVersion);
    put16(nvdata.data(), 64 + 28, 8);
    put16(nvdata.data(), 64 + 32 + 40, 0x1E81);
    put16(nvdata.data(), 64 + 32 + 42, 0x00E6);
    put16(nvdata.data(), 64 + 32 + 44, 0x1E81);
    put16(nvdata.data(), 64 + 32 + 46, subDevice);
    nvdata[64 + 32 + 48] = 2;
    nvdata[64 + 32 + 50] = 2;
    p.insert(p.end(), nvdata.begin(), nvdata.end());
    return simcore::toHex(p.data(), p.size());
}

// An option ROM: ROM signature and a PCI data structure of revision 3 giving the code revision.
std::string optionRom(uint16_t revision) {
    Bytes p(512, 0);
    p[0] = 0x55;
    p[1] = 0xAA;
    put16(p.data(), 0x18, 0x1C);
    putText(p.data(), 0x1C, "PCIR");
    p[0x1C + 12] = 3;
    put16(p.data(), 0x1C + 0x10, 1);
    put16(p.data(), 0x1C + 0x12, revision);
    return simcore::toHex(p.data(), p.size());
}

// An adapter of `phys` phys, the first `linkedPhys` of them linked.
json adapter(uint32_t ioc, uint32_t type, uint32_t hostNumber, uint32_t bus, uint32_t subDevice, const char* board,
             const char* tracer, uint64_t sasAddress, uint8_t phys, uint8_t linkedPhys) {
    json pci = {{"vendorId", 0x1E81},
                {"deviceId", 0x00E6},
                {"revision", 2},
                {"subVendorId", 0x1E81},
                {"subDeviceId", subDevice},
                {"bus", bus},
                {"device", 0},
                {"function", 0},
                {"domain", 0}};
    return json{
        {"ioc", ioc},
        {"type", type},
        {"hostNumber", hostNumber},
        {"phys", phys},
        {"pci", pci},
        {"facts",
         {{"msgVersion", 0x0206},
          {"productId", 0x2221},
          {"capabilities", 0x0000000C},
          {"fwVersion", 0x17000100},
          {"maxDevHandle", 1280}}},
        {"pages",
         json::array(
             {pageRecord(1, 0, 0, 0x00, iocPage0(pci)), pageRecord(1, 0, 8, 0x00, iocPage8()),
              pageRecord(0x0F, 0x14, 0, 0x10, emptyLogPage()), pageRecord(9, 0, 1, 0x20, mfgPage1(board, tracer)),
              pageRecord(9, 0, 0, 0x20, mfgPage0(board, tracer)), pageRecord(9, 0, 5, 0x20, mfgPage5(phys, sasAddress)),
              pageRecord(9, 0, 7, 0x20, mfgPage7(phys)), pageRecord(2, 0, 2, 0x20, biosPage2()),
              pageRecord(0, 0, 11, 0x20, ioUnitPage11()), pageRecord(0, 0, 7, 0x00, ioUnitPage7(47, 36)),
              pageRecord(9, 0, 11, 0x20, mfgPage11()), pageRecord(0x0F, 0x10, 1, 0x10, sasIoUnitPage1(phys)),
              pageRecord(0x0F, 0x10, 0, 0x00, sasIoUnitPage0(phys, linkedPhys))})},
        {"events", json::array()},
        {"eventDepth", 200},
        {"eventMask", json::array({0, 0, 0, 0})}};
}

// The shelf is enclosure 2: enclosure handle 1 is the adapter's own, for directly attached drives.
const uint32_t kAdapterEnclosure = 1;
const uint32_t kShelfEnclosure = 2;
// Managed through its enclosure processor, not directly by the adapter (method 1).
const uint32_t kShelfManagement = 4;

json device(uint32_t handle, const char* kind, uint64_t address, uint32_t slot) {
    return json{
        {"handle", handle}, {"kind", kind}, {"sasAddress", address}, {"enclosure", kShelfEnclosure}, {"slot", slot}};
}

// A drive of the shelf on phy 4 + slot of its expander.
json shelfDrive(uint32_t handle, const char* kind, uint64_t address, uint32_t slot, const char* product,
                const char* serial, const char* media, uint64_t blocks) {
    json d = device(handle, kind, address, slot);
    d["parent"] = 0x09;
    d["phy"] = 4 + slot;
    d["vendor"] = "SIM";
    d["product"] = product;
    d["revision"] = "S001";
    d["serial"] = serial;
    d["media"] = media;
    d["blocks"] = blocks;
    d["blockSize"] = 512;
    return d;
}

// A 12-slot shelf: its expander on a wide port of controller phys 0-3 (connector C0), its
// enclosure processor on the expander's last phy, and the drives.
json shelf(uint64_t base, const json& drives) {
    json expander = device(0x09, "expander", base + 0x01, 0);
    expander["parent"] = 0;
    expander["phy"] = json::array({0, 1, 2, 3});
    expander["attachedPhy"] = json::array({0, 1, 2, 3});
    expander["numPhys"] = 20;
    expander["connector"] = "C0  ";
    json sep = device(0x0A, "sep", base + 0xFE, 12);
    sep["parent"] = 0x09;
    sep["phy"] = 19;
    sep["vendor"] = "QEN";
    sep["product"] = "SIM SES 12";
    sep["revision"] = "0102";
    sep["serial"] = "SHELF0001";
    json devices = json::array({expander, sep});
    for (const json& d : drives) devices.push_back(d);
    json enclosure = {{"handle", kShelfEnclosure},
                      {"logicalId", base + 0xF0},
                      {"flags", kShelfManagement},
                      {"sepHandle", 0x0A},
                      {"numSlots", 12},
                      {"level", 1},
                      {"powerSupplies", 2},
                      {"fans", 3},
                      {"temperatureSensors", 2},
                      {"alarms", 1},
                      {"sims", 1}};
    return json{{"enclosures", json::array({enclosure})}, {"devices", devices}};
}

json itAdapter() {
    // Sixteen phys, as its name says: the shelf on the first four, nothing on phys 4-15.
    json a = adapter(0, 7, 2, 5, 0x4050, "QX 9600-16i", "SP12345678", 0x500605B012345600ull, 16, 4);
    const uint32_t nvdata = 0x11000003;
    for (const json& p :
         {pageRecord(0, 0, 0, 0x00, ioUnitPage0(nvdata)), pageRecord(9, 0, 9, 0x20, mfgPage9()),
          pageRecord(0x0F, 0x1B, 0, 0x00, pcieIoUnitPage0(0x20)), pageRecord(0x0F, 0x1B, 1, 0x00, pcieIoUnitPage1())})
        a["pages"].push_back(p);
    a["images"] = {{"1", firmwareImage(0x11000300, 0x11000100, true, nvdata, 0x4050)},
                   {"2", optionRom(0x0825)},
                   {"10", 16u << 20}};
    json drives = json::array({
        shelfDrive(0x0B, "sas", 0x5000C50020000001ull, 0, "SIM SAS 2TB", "ITSAS0001", "hdd", k2Tb),
        shelfDrive(0x0C, "sas", 0x5000C50020000002ull, 1, "SIM SAS 2TB", "ITSAS0002", "hdd", k2Tb),
        shelfDrive(0x0D, "sas", 0x5000C50020000003ull, 2, "SIM SAS 2TB", "ITSAS0003", "hdd", k2Tb),
        shelfDrive(0x0E, "sas", 0x5000C50020000004ull, 3, "SIM SAS 2TB", "ITSAS0004", "hdd", k2Tb),
        shelfDrive(0x0F, "sata", 0x5000C50020000005ull, 4, "SIM SATA SSD", "ITSATA0005", "ssd", k480Gb),
        shelfDrive(0x10, "sata", 0x5000C50020000006ull, 5, "SIM SATA 1TB", "ITSATA0006", "hdd", k1Tb),
    });
    // Two of the SAS drives run their phys below what the hardware takes: programmed to 6 Gbit/s.
    for (size_t i : {2u, 3u}) drives[i]["programmedMaxRate"] = 0xAA;
    // The NVMe drive sits on PCIe lane 0, outside the SAS domain and the shelf: a drive of the
    // adapter's own enclosure, in the slot of its lane.
    json nvme = device(0x20, "nvme", 0x0025380020000007ull, 0);
    nvme["enclosure"] = kAdapterEnclosure;
    nvme["vendor"] = "SIM";
    nvme["product"] = "SIM NVME 1TB";
    nvme["serial"] = "ITNVME0007";
    nvme["media"] = "ssd";
    nvme["blocks"] = k1Tb;
    drives.push_back(nvme);
    a["topology"] = shelf(0x500A000020000000ull, drives);
    // The adapter's own enclosure, which the NVMe drive names: no processor manages it (method 0).
    a["topology"]["enclosures"].push_back(
        json{{"handle", kAdapterEnclosure}, {"logicalId", 0x500605B012345600ull}, {"flags", 0}, {"numSlots", 16}});
    return a;
}

// The IR3 adapter: a RAID 1 volume over the drives of slots 0 and 1, a hot spare in slot 2 and
// free drives in slots 3 and 4.
json ir3Adapter() {
    json a = adapter(1, 6, 3, 6, 0x4051, "QX 9600-8i IR", "SP12345699", 0x500605B012345700ull, 8, 4);
    a["facts"]["capabilities"] = 0x0000100C;  // IR: integrated RAID
    a["facts"]["maxDevHandle"] = 0x200;
    const uint32_t nvdata = 0x0E000005;
    for (const json& p : {pageRecord(1, 0, 6, 0x00, iocPage6()), pageRecord(9, 0, 4, 0x20, mfgPage4()),
                          pageRecord(9, 0, 10, 0x20, mfgPage10()), pageRecord(0, 0, 0, 0x00, ioUnitPage0(nvdata))})
        a["pages"].push_back(p);
    a["images"] = {{"1", firmwareImage(0x0E000600, 0x0E000500, false, nvdata, 0x4051)}, {"10", 16u << 20}};
    json drives = json::array();
    for (uint32_t slot = 0; slot < 5; ++slot)
        drives.push_back(shelfDrive(0x0B + slot, "sas", 0x5000C50030000001ull + slot, slot, "SIM SAS 1TB",
                                    ("IRSAS000" + std::to_string(slot + 1)).c_str(), "hdd", k1Tb));
    a["topology"] = shelf(0x500A000030000000ull, drives);
    auto disk = [](uint32_t number, uint32_t handle, uint32_t state) {
        return json{{"number", number}, {"handle", handle}, {"state", state}, {"slot", handle - 0x0B}};
    };
    a["raid"] = {{"volumes", json::array({json{{"handle", 0x1FF},
                                               {"type", 2},
                                               {"state", 5},
                                               {"flags", 1},
                                               {"maxLba", 1953523711},
                                               {"name", "mirror"},
                                               {"members", json::array({0, 1})}}})},
                 {"disks", json::array({disk(0, 0x0B, 7), disk(1, 0x0C, 7), disk(2, 0x0D, 4)})}};
    return a;
}

}  // namespace

json defaultDriverHost() {
    return json{{"driver",
                 {{"managementRoad", true},
                  {"controlDevice", true},
                  {"sleepPerMille", 1000},
                  {"name", "qensas3"},
                  {"version", "17.00.01.00"},
                  {"system", "VMkernel"},
                  {"release", "7.0.3"}}},
                {"adapters", json::array({itAdapter(), ir3Adapter()})},
                {"faults", json::array()}};
}

}  // namespace iocsim
