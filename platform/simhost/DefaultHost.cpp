// The built-in host, made to try every command family on without editing the state.
// Controller 0: enclosure 252 with drives of every kind, a RAID 5 drive group carrying two VDs, a
// degraded RAID 1 with a missing drive holding an operating system, a global and a dedicated hot
// spare, a JBOD VD, a JBOD drive with a partition and two drives carrying a foreign configuration;
// enclosure 251 with twenty identical free SAS HDDs and four identical free SAS SSDs; both
// enclosures behind expanders on the controller's phys; an event log, schedules, sensors and an
// alarm. Controller 1: the extended array layout and OEM wording, four drives on its phys.
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "firmware/CtrlInfo.h"
#include "firmware/CtrlProps.h"
#include "firmware/EventRecord.h"
#include "firmware/PdInfo.h"
#include "platform/simhost/SimHost.h"

namespace simhost {

namespace {

const uint64_t kTb = 1953525168ull;  // 1 TB in 512-byte blocks
const uint64_t kController0Sas = 0x500605B00000AB00ull;
const uint64_t kController1Sas = 0x500605B00000CD00ull;
// The controller the foreign configuration of /c0 was made on.
const uint64_t kForeignOriginSas = 0x500605B00000EF00ull;
const uint64_t kExpander252 = 0x500605B00000A252ull;
const uint64_t kExpander251 = 0x500605B00000A251ull;
const uint64_t kSes252 = 0x500605B00000ABFFull;
const uint64_t kSes251 = 0x500605B00000ACFFull;
// Seconds since 2000-01-01: 2024-11-18 08:00:00, when the event log's story begins.
const uint32_t kLogStart = 785232000;
const uint32_t kDay = 86400;
// Time stamps of the first minutes after a controller start.
const uint32_t kBootRelative = 0xFF000000;

// Seconds since 2000-01-01 (local time) of `hour` o'clock `days` days after the day the host is
// made on: the schedules' next starts lie ahead of it.
uint32_t daysAhead(unsigned days, unsigned hour) {
    const time_t now = static_cast<time_t>(sessionNow());
    struct tm local;
    if (localtime_r(&now, &local) == nullptr) return 0;
    local.tm_hour = static_cast<int>(hour);
    local.tm_min = 0;
    local.tm_sec = 0;
    local.tm_mday += static_cast<int>(days);
    local.tm_isdst = 0;
    const int64_t at = static_cast<int64_t>(timegm(&local)) - 946684800;
    return at > 0 && at < 0xFFFFFFFFll ? static_cast<uint32_t>(at) : 0;
}

std::string hex64(uint64_t value) {
    char text[24];
    std::snprintf(text, sizeof(text), "0x%016llX", static_cast<unsigned long long>(value));
    return text;
}

uint64_t driveSas(unsigned deviceId) { return 0x5000C50010000000ull + deviceId; }

// The SMART/DFF record of a solid-state drive: flash type (1 cMLC for SATA, 2 eMLC otherwise),
// temperature thresholds, life-curve status, the life left (a whole percent and a tenth) and its
// thresholds. Hard disks keep none.
std::string dffRecord(unsigned deviceId, const char* interface) {
    uint8_t record[32] = {};
    record[8] = std::strcmp(interface, "SATA") == 0 ? 1 : 2;
    record[9] = 70;
    record[10] = 80;
    record[11] = 100;
    record[12] = static_cast<uint8_t>(99 - deviceId % 7);
    record[13] = 10;
    record[14] = 5;
    record[15] = static_cast<uint8_t>(1 + deviceId % 9);
    return toHex(record, sizeof(record));
}

json drive(unsigned deviceId, unsigned slot, const char* interface, const char* media, const char* state,
           uint64_t sizeBlocks, const char* model, const char* serial, const char* firmware, unsigned enclosure = 252) {
    json d{{"deviceId", deviceId},
           {"seqNum", 1},
           {"enclosure", enclosure},
           {"slot", slot},
           {"interface", interface},
           {"media", media},
           {"state", state},
           {"sizeBlocks", sizeBlocks},
           {"blockSize", 512},
           {"vendor", "SIM"},
           {"model", model},
           {"serialNumber", serial},
           {"firmware", firmware},
           {"sasAddress", hex64(driveSas(deviceId))},
           {"temperature", 31 + deviceId % 7},
           {"mediaErrors", 0},
           {"otherErrors", 0},
           {"predictiveFailures", 0}};
    if (std::strcmp(media, "SSD") == 0) d["dff"] = dffRecord(deviceId, interface);
    return d;
}

// Blocks per drive an array uses: the drive's size coerced to 128 MiB, the controllers' coercion
// mode.
uint64_t coerced(uint64_t blocks) { return blocks & ~static_cast<uint64_t>(262143); }

// The checkword of a controller kind's images: its family word as the four characters lie in
// the file.
uint32_t familyWord(const char* family) {
    uint32_t word = 0;
    for (int i = 3; i >= 0; --i) word = (word << 8) | static_cast<uint8_t>(family[i]);
    return word;
}

// Block 0 of a drive holding one partition of `count` blocks from block 2048.
std::string mbrSector(uint32_t count) {
    std::vector<uint8_t> sector(512, 0);
    uint8_t* entry = sector.data() + 446;
    entry[4] = 0x83;
    const uint32_t start = 2048;
    for (int i = 0; i < 4; ++i) {
        entry[8 + i] = static_cast<uint8_t>(start >> (8 * i));
        entry[12 + i] = static_cast<uint8_t>(count >> (8 * i));
    }
    sector[510] = 0x55;
    sector[511] = 0xAA;
    return toHex(sector.data(), sector.size());
}

// Raw bytes of a controller-info field, as the profile's "infoBytes" entry that sets it.
template <class T>
void infoField(json& bytes, size_t offset, T value) {
    bytes[std::to_string(offset)] = toHex(&value, sizeof(value));
}

void infoText(json& bytes, size_t offset, const char* text, size_t size) {
    std::vector<char> field(size, 0);
    std::memcpy(field.data(), text, std::min(size, std::strlen(text)));
    bytes[std::to_string(offset)] = toHex(field.data(), field.size());
}

json profile(const char* product, const char* serial, unsigned arrayLayout, uint64_t sasAddress, const char* family) {
    VX_CTLR_PROP prop;
    std::memset(&prop, 0, sizeof(prop));
    prop.predFailPollInterval = 300;
    prop.rebuildRate = 30;
    prop.patrolReadRate = 30;
    prop.bgiRate = 30;
    prop.ccRate = 30;
    prop.reconRate = 30;
    prop.cacheFlushInterval = 4;
    prop.spinupDriveCount = 4;
    prop.spinupDelay = 2;
    prop.coercionMode = 1;
    prop.flags32[1] = 0x20;  // JBOD enabled
    prop.spinDownTime = 30;
    VX_BIOS_DATA bios;
    std::memset(&bios, 0, sizeof(bios));
    bios.bootTargetId = 0;
    bios.checksum = biosChecksum(bios);
    VX_MFC_DEFAULTS mfc;
    std::memset(&mfc, 0, sizeof(mfc));
    mfc.sasAddress = sasAddress;
    mfc.defaultStripSize = 8;
    mfc.defaultWritePolicy = 1;
    mfc.defaultReadPolicy = 1;
    return json{
        {"productName", product},
        {"serialNumber", serial},
        {"firmwarePackage", "52.26.0-5179"},
        // Images of this kind carry the family word (platform/make_fw_image.py makes them).
        {"imageCheckword", familyWord(family)},
        {"memorySizeMB", 8192},
        {"arrayLayout", arrayLayout},
        {"limits", {{"maxArrays", 128}, {"maxLds", 64}, {"maxArmsPerVd", 32}, {"maxSpansPerVd", 8}}},
        {"capabilities",
         {"raidLevel0",
          "raidLevel1",
          "raidLevel5",
          "raidLevel6",
          "raidLevel10",
          "raidLevel50",
          "raidLevel60",
          "supportSpanning",
          "supportDedicatedHotSpares",
          "supportGlobalHotSpares",
          "supportRevertibleHotSpares",
          "supportForeignConfigImport",
          "supportJbod",
          "supportSasDrives",
          "supportSataDrives",
          "supportNvmeDrives",
          "memoryPresent",
          "hostInterfacePcie",
          "deviceInterfaceSas12G",
          "deviceInterfaceSata6G",
          "supportRebuildRate",
          "supportCcRate",
          "supportBgiRate",
          "supportReconstructRate",
          "supportPatrolReadRate",
          "supportAlarmControl",
          "supportAllowedOperations",
          "supportSuspendResumeBgOps",
          "supportOceWithoutAddingDrives",
          "ldReadPolicy",
          "ldWritePolicy",
          "ldIoPolicy",
          "ldAccessPolicy",
          "ldDiskCachePolicy",
          "ldReconstruction",
          "ldSupportScsiUnmap",
          "pdSupportTemperature",
          "supportSecurity",
          "supportEnclosureEnumeration",
          "supportExtEnclosure",
          "supportSsdPatrolRead",
          "supportSetLinkSpeed",
          "supportPhyCurrentSpeed",
          "supportPointInTimeProgress",
          "tempSensorRocPresent"}},
        {"components",
         {{{"name", "APP "}, {"version", "5.260.02-3987"}}, {{"name", "BIOS"}, {"version", "7.26.00.0_0x071A0000"}}}},
        {"properties", toHex(&prop, sizeof(prop))},
        {"bios", toHex(&bios, sizeof(bios))},
        {"mfcDefaults", toHex(&mfc, sizeof(mfc))},
        {"manufacturing",
         {{"date", {{"year", 24}, {"month", 3}, {"day", 14}}}, {"serialNumber", serial}, {"revision", "B1"}}},
        {"sasAddress", hex64(sasAddress)},
        // Set right when the event log starts: the clock has run with the host's since.
        {"controllerTime", {{"year", 2024}, {"month", 11}, {"day", 18}, {"hour", 8}, {"minute", 0}, {"second", 0}}},
        {"controllerTimeSetAt", kLogStart},
        {"patrolRead", {{"mode", 0}, {"nextStart", daysAhead(1, 3)}, {"interval", 7 * kDay}}},
        {"consistencyCheck", {{"mode", 1}, {"nextStart", daysAhead(4, 3)}, {"interval", 28 * kDay}}}};
}

// What the controller reports of its hardware: chip revision, ports, memory, transfer limits, the
// ROC's temperature and the SSD cache it may hold.
json hardwareInfo(uint8_t backEndPorts, uint8_t rocTemperature) {
    json bytes = json::object();
    infoText(bytes, offsetof(VX_CTRL_INFO, chipRevision), "C0", 2);
    infoField<uint8_t>(bytes, offsetof(VX_CTRL_INFO, frontEndPortCount), 1);
    infoField<uint8_t>(bytes, offsetof(VX_CTRL_INFO, backEndPortCount), backEndPorts);
    infoField<uint16_t>(bytes, offsetof(VX_CTRL_INFO, maxParallelCommands), 5101);
    infoField<uint16_t>(bytes, offsetof(VX_CTRL_INFO, maxSgeCount), 128);
    infoField<uint32_t>(bytes, offsetof(VX_CTRL_INFO, maxDataTransferSize), 2048);
    infoField<uint16_t>(bytes, offsetof(VX_CTRL_INFO, nvramSizeKB), 128);
    infoField<uint16_t>(bytes, offsetof(VX_CTRL_INFO, flashSizeMB), 16);
    infoField<uint16_t>(bytes, offsetof(VX_CTRL_INFO, maxStripsPerIo), 42);
    infoField<uint16_t>(bytes, offsetof(VX_CTRL_INFO, maxConfigurableTiervaneSize), 512);
    infoField<uint8_t>(bytes, offsetof(VX_CTRL_INFO, rocTemperature), rocTemperature);
    return bytes;
}

json controller(unsigned id, unsigned device, unsigned subDevice, unsigned bus, const char* product, const char* serial,
                unsigned arrayLayout, unsigned oemId, uint64_t sasAddress, const char* family) {
    return json{{"id", id},
                {"pci",
                 {{"vendorId", 0x1E81},
                  {"deviceId", device},
                  {"subVendorId", 0x1E81},
                  {"subDeviceId", subDevice},
                  {"bus", bus},
                  {"device", 0},
                  {"function", 0},
                  {"domain", 0},
                  // An x8 link at 8 GT/s.
                  {"linkWidth", 8},
                  {"linkRate", 3}}},
                {"oemId", oemId},
                {"driver", {{"name", "qxraid"}, {"version", "7.728.02.00"}}},
                {"profile", profile(product, serial, arrayLayout, sasAddress, family)},
                {"alarm", {{"present", true}, {"state", 1}}},
                {"enclosures", json::array()},
                {"drives", json::array()},
                {"arrays", json::array()},
                {"logicalDrives", json::array()},
                {"spares", json::array()},
                {"events", json::array()}};
}

json enclosure(unsigned deviceId, unsigned slots, uint64_t sasAddress, unsigned connector, const char* serial) {
    return json{{"deviceId", deviceId},
                {"slots", slots},
                {"position", 1},
                {"connector", connector},
                {"type", 2},
                {"powerSupplies", 2},
                {"fans", 4},
                {"temperatureSensors", 2},
                {"alarms", 0},
                {"sims", 1},
                {"vendor", "QEN"},
                {"product", "VirtualSES"},
                {"sasAddress", hex64(sasAddress)},
                {"revision", "0102"},
                {"serialNumber", serial}};
}

// An LD; `createdAt` (seconds since 2000) 0 records no creation time.
json ld(unsigned targetId, const char* name, unsigned primary, unsigned qualifier, unsigned array, uint64_t startBlock,
        uint64_t blocks, uint32_t createdAt = 0) {
    json l = json{{"targetId", targetId},
                  {"seqNum", 1},
                  {"name", name},
                  {"raid", {{"primary", primary}, {"qualifier", qualifier}, {"secondary", 0}}},
                  {"stripSize", 8},
                  {"cachePolicy", 0x0D},
                  {"accessPolicy", 0},
                  {"diskCachePolicy", 0},
                  {"spans", {{{"array", array}, {"startBlock", startBlock}, {"blocks", blocks}}}}};
    if (createdAt != 0) l["createdAt"] = createdAt;
    return l;
}

// A controller phy: the SAS address attached (0: nothing, no valid port), its connector and port,
// at 12 Gb/s.
json phy(uint64_t attached, unsigned connector, unsigned port) {
    return json{{"sasAddress", hex64(attached)},
                {"connector", connector},
                {"port", port},
                {"portValid", attached != 0 ? 1 : 0},
                {"speed", 8}};
}

json link(unsigned phy, const std::string& to, unsigned toPhy = 0, bool virtualPhy = false) {
    json l = {{"phy", phy}, {"to", to}, {"toPhy", toPhy}};
    if (virtualPhy) l["virtual"] = 1;
    return l;
}

// An enclosure's expander: phys 0-3 a wide port to controller phys firstCtrlPhy on, phy 4 + slot
// to the SAS and SATA drives of its slots, its last phy to its SES device.
json expander(uint64_t address, unsigned firstCtrlPhy, const json& drives, unsigned enclosureId, unsigned slots,
              uint64_t ses) {
    const unsigned phys = slots + 8;
    json links = json::array();
    for (unsigned i = 0; i < 4; ++i) links.push_back(link(i, "controller", firstCtrlPhy + i));
    for (const json& d : drives)
        if (d["enclosure"] == enclosureId && d["interface"] != "NVMe")
            links.push_back(link(4 + d["slot"].get<unsigned>(), d["sasAddress"].get<std::string>()));
    links.push_back(link(phys - 1, hex64(ses), 0, true));
    return json{{"sasAddress", hex64(address)}, {"phys", phys}, {"fanout", 0}, {"zoning", 0}, {"links", links}};
}

// The argument area of an event: bytes laid out by its argument type.
class EventArgs {
public:
    EventArgs& u8(uint8_t v) {
        bytes.push_back(v);
        return *this;
    }
    EventArgs& u16(uint16_t v) { return u8(static_cast<uint8_t>(v)).u8(static_cast<uint8_t>(v >> 8)); }
    EventArgs& u32(uint32_t v) { return u16(static_cast<uint16_t>(v)).u16(static_cast<uint16_t>(v >> 16)); }
    EventArgs& u64(uint64_t v) { return u32(static_cast<uint32_t>(v)).u32(static_cast<uint32_t>(v >> 32)); }
    EventArgs& text(const char* t, size_t size) {
        for (size_t i = 0; i < size; ++i) u8(i < std::strlen(t) ? static_cast<uint8_t>(t[i]) : 0);
        return *this;
    }
    // A drive: device id, enclosure index, slot.
    EventArgs& pd(uint16_t deviceId, uint8_t enclosureIndex, uint8_t slot) {
        return u16(deviceId).u8(enclosureIndex).u8(slot);
    }
    // A logical drive: target id, then two reserved bytes.
    EventArgs& vd(uint16_t targetId) { return u16(targetId).u16(0); }
    std::string hex() const { return bytes.empty() ? std::string() : toHex(bytes.data(), bytes.size()); }

private:
    std::vector<uint8_t> bytes;
};

json event(uint32_t code, int8_t eventClass, uint16_t locale, uint32_t timeStamp, uint8_t argType,
           const EventArgs& args, const char* description) {
    return json{{"code", code},
                {"class", static_cast<uint8_t>(eventClass)},
                {"locale", locale},
                {"timeStamp", timeStamp},
                {"argType", argType},
                {"data", args.hex()},
                {"description", description}};
}

// Event classes and locales of the log.
const int8_t kInfo = 0, kWarning = 1, kCritical = 2, kFatal = 3;
const uint16_t kLd = kEvtLocaleLd, kPd = kEvtLocalePd, kEnclosure = 0x0004, kBattery = 0x0008, kSas = 0x0010,
               kCtrl = 0x0020;

// Controller 0's log, under the controller's event codes: a first start, the drive group that lost
// its SSD, a patrol read and a media error, a fatal error and the shutdown, then the current start
// with a consistency check that found an inconsistency. The markers point at the shutdown and the
// current start.
void controller0Events(json& c) {
    const uint32_t t = kLogStart;
    const EventArgs none;
    const EventArgs pciIds = EventArgs().u16(0x1E81).u16(0x0010).u16(0x1E81).u16(0x4010);
    json& log = c["events"];
    log.push_back(event(0, kInfo, kCtrl, kBootRelative + 2, 16, pciIds,
                        "Firmware initialization started (PCI ID 0010/1e81/4010/1e81)"));
    log.push_back(event(1, kInfo, kCtrl, kBootRelative + 3, 18, EventArgs().text("5.260.02-3987", 96),
                        "Firmware version 5.260.02-3987"));
    log.push_back(event(141, kInfo, kBattery, kBootRelative + 9, 0, none, "Battery Present"));
    log.push_back(event(164, kInfo, kEnclosure, kBootRelative + 14, 10, EventArgs().pd(252, 0, 0),
                        "Enclosure (SES) discovered on PD fc(e252/s0)"));
    log.push_back(event(164, kInfo, kEnclosure, kBootRelative + 15, 10, EventArgs().pd(251, 1, 0),
                        "Enclosure (SES) discovered on PD fb(e251/s0)"));
    log.push_back(event(44, kInfo, kCtrl, t, 19, EventArgs().u32(t).u32(41),
                        "Time established as 11/18/24  8:00:00; (41 seconds since power on)"));
    log.push_back(
        event(224, kInfo, kSas, t + 60, 27, EventArgs().u32(0).u32(0), "SAS wide port 0 restored link on PHY 0"));
    log.push_back(
        event(224, kInfo, kSas, t + 61, 27, EventArgs().u32(1).u32(4), "SAS wide port 1 restored link on PHY 4"));
    log.push_back(event(138, kInfo, kLd, t + 3600, 2, EventArgs().vd(0), "Created VD 0"));
    log.push_back(event(138, kInfo, kLd, t + 3610, 2, EventArgs().vd(2), "Created VD 2"));
    log.push_back(event(138, kInfo, kLd, t + 3700, 2, EventArgs().vd(1), "Created VD 1"));
    log.push_back(event(135, kInfo, kPd, t + 3800, 22, EventArgs().pd(7, 0, 7).pd(7, 0, 7).u8(0x02).u8(0).u8(0).u8(0),
                        "Global Hot Spare created on PD 07(e252/s7) (global)"));
    log.push_back(event(132, kInfo, kPd, t + 3810, 22,
                        EventArgs().pd(3, 0, 3).pd(3, 0, 3).u8(0x03).u8(0).u8(0).u8(1).u16(0),
                        "Dedicated Hot Spare created on PD 03(e252/s3) (DG 0)"));
    log.push_back(event(53, kInfo, kLd, t + 7200, 2, EventArgs().vd(0), "Background Initialization started on VD 0"));
    log.push_back(
        event(48, kInfo, kLd, t + 9 * 3600, 2, EventArgs().vd(0), "Background Initialization completed on VD 0"));
    log.push_back(event(91, kInfo, kPd, t + kDay, 10, EventArgs().pd(6, 0, 6), "Inserted: PD 06(e252/s6)"));
    log.push_back(event(112, kWarning, kPd, t + 2 * kDay, 10, EventArgs().pd(5, 0, 5), "Removed: PD 05(e252/s5)"));
    log.push_back(event(81, kWarning, kLd, t + 2 * kDay + 1, 8, EventArgs().vd(1).u32(3).u32(2),
                        "State change on VD 1 from Optimal to Degraded"));
    log.push_back(event(251, kWarning, kLd, t + 2 * kDay + 2, 2, EventArgs().vd(1), "VD 1 is now DEGRADED"));
    log.push_back(event(91, kInfo, kPd, t + 3 * kDay, 10, EventArgs().pd(5, 0, 5), "Inserted: PD 05(e252/s5)"));
    log.push_back(event(39, kInfo, kPd, t + 5 * kDay + 3 * 3600, 0, none, "Patrol Read started"));
    log.push_back(event(93, kWarning, kPd, t + 5 * kDay + 4 * 3600, 12, EventArgs().u64(0x3A1F20ull).pd(6, 0, 6),
                        "Patrol Read corrected medium error on PD 06(e252/s6) at 3a1f20"));
    log.push_back(event(kEvtCodePdBadMedia, kWarning, kPd, t + 5 * kDay + 4 * 3600 + 5, 51,
                        EventArgs()
                            .u16(6)
                            .u8(252)
                            .u8(6)
                            .text("SIM", 4)
                            .text("SIMHD-A1000", 16)
                            .text("WMC6M0D1", 10)
                            .u16(0x07D0)
                            .u8(0)
                            .u8(0)
                            .u16(1)
                            .u8(0)
                            .u8(0)
                            .u8(1),
                        "Bad media summary for PD 06(e252/s6)"));
    log.push_back(event(35, kInfo, kPd, t + 5 * kDay + 9 * 3600, 0, none, "Patrol Read complete"));
    log.push_back(event(151, kInfo, kBattery, t + 7 * kDay, 0, none, "Battery relearn started"));
    log.push_back(event(153, kInfo, kBattery, t + 7 * kDay + 5 * 3600, 0, none, "Battery relearn completed"));
    log.push_back(event(114, kCritical, kPd, t + 8 * kDay, 15,
                        EventArgs().pd(11, 0, 11).u32(kPdUnconfiguredGood).u32(kPdUnconfiguredBad),
                        "State change on PD 0b(e252/s11) from Unconfigured Good to Unconfigured Bad"));
    log.push_back(event(243, kInfo, kEnclosure, t + 9 * kDay, 23, EventArgs().u16(251).u8(1).u8(0).u32(3),
                        "Enclosure 1 fan 3 speed changed"));
    log.push_back(event(345, kFatal, kCtrl, t + 10 * kDay, 20, EventArgs().u32(0x0000DEAD).u32(0x1F).text("core 1", 20),
                        "Controller encountered an error and was reset"));
    log.push_back(event(42, kInfo, kCtrl, t + 10 * kDay + 30, 0, none, "Shutdown command received from host"));
    const uint32_t shutdownSeq = static_cast<uint32_t>(log.size());
    log.push_back(event(0, kInfo, kCtrl, kBootRelative + 2, 16, pciIds,
                        "Firmware initialization started (PCI ID 0010/1e81/4010/1e81)"));
    log.push_back(event(141, kInfo, kBattery, kBootRelative + 9, 0, none, "Battery Present"));
    log.push_back(event(44, kInfo, kCtrl, t + 10 * kDay + 120, 19, EventArgs().u32(t + 10 * kDay + 120).u32(38),
                        "Time established as 11/28/24  8:02:00; (38 seconds since power on)"));
    log.push_back(
        event(66, kInfo, kLd, t + 10 * kDay + 3600, 2, EventArgs().vd(0), "Consistency Check started on VD 0"));
    log.push_back(event(kEvtCodeCcInconsistent, kWarning, kLd, t + 10 * kDay + 5400, 9, EventArgs().u64(0x1B40).vd(0),
                        "Consistency Check found inconsistent parity on VD 0 at strip 1b40"));
    log.push_back(event(59, kInfo, kLd, t + 10 * kDay + 9000, 2, EventArgs().vd(0).u32(1),
                        "Consistency Check done with corrections on VD 0, (corrections=1)"));
    log.push_back(event(242, kInfo, kBattery, t + 10 * kDay + 9600, 0, none, "Battery charge complete"));
    c["firstEventSeqNum"] = 1;
    // The shutdown record and the current start.
    c["eventMarkers"] = json{{"clear", 1}, {"shutdown", shutdownSeq}, {"boot", shutdownSeq + 1}};
}

void controller1Events(json& c) {
    const uint32_t t = kLogStart;
    const EventArgs none;
    json& log = c["events"];
    log.push_back(event(0, kInfo, kCtrl, kBootRelative + 2, 16,
                        EventArgs().u16(0x1E81).u16(0x0014).u16(0x1E81).u16(0x4014),
                        "Firmware initialization started (PCI ID 0014/1e81/4014/1e81)"));
    log.push_back(event(44, kInfo, kCtrl, t, 19, EventArgs().u32(t).u32(37),
                        "Time established as 11/18/24  8:00:00; (37 seconds since power on)"));
    log.push_back(event(138, kInfo, kLd, t + 3600, 2, EventArgs().vd(0), "Created VD 0"));
    log.push_back(event(39, kInfo, kPd, t + 5 * kDay + 3 * 3600, 0, none, "Patrol Read started"));
    log.push_back(event(35, kInfo, kPd, t + 5 * kDay + 5 * 3600, 0, none, "Patrol Read complete"));
    c["firstEventSeqNum"] = 1;
    c["eventMarkers"] = json{{"clear", 1}, {"shutdown", 1}, {"boot", 1}};
}

json firstController() {
    json c = controller(0, 0x0010, 0x4010, 0x3B, "VastaRAID 9760-16i", "SKC4102877", 288, 0, kController0Sas, "QX40");
    // Started 38 s before the clock of its current start was established (its log says so).
    c["profile"]["poweredOnAt"] = kLogStart + 10 * kDay + 120 - 38;
    c["battery"] = json{{"type", 5},
                        {"temperature", 27},
                        {"status", 0},
                        {"voltage", 3950},
                        {"current", 0},
                        {"retentionHours", 48},
                        {"remainingCapacity", 540},
                        {"fullChargeCapacity", 560},
                        {"capacity", {{"cycleCount", 12}, {"maxError", 1}}},
                        {"design",
                         {{"capacity", 600},
                          {"voltage", 3700},
                          {"serialNumber", 4127},
                          {"manufacturer", "QEN"},
                          {"chemistry", "LION"},
                          {"year", 23},
                          {"month", 9},
                          {"day", 12}}},
                        {"deviceName", "CVPM05"},
                        // Every four weeks, the next one a week after the day the host is made.
                        {"autoLearnPeriod", 28 * kDay},
                        {"nextLearnTime", daysAhead(7, 2)}};
    json& p = c["profile"];
    p["capabilities"].push_back("ctrlInfoBbu");
    p["capabilities"].push_back("supportMoreThan8Phys");
    p["capabilities"].push_back("ldSupportSscWriteBack");
    p["capabilities"].push_back("ldSupportSscAssociation");
    // An SSD cache takes what is left of the maximum size.
    p["capabilities"].push_back("supportExtendedSscSize");
    // The foreign-configuration interface that reads every configuration at once.
    p["capabilities"].push_back("supportEnhancedForeignImport");
    p["infoBytes"] = hardwareInfo(16, 52);
    p["backupFlashMB"] = 4096;
    c["enclosures"].push_back(enclosure(252, 16, kSes252, 0, "QEN252E0001"));
    c["enclosures"].push_back(enclosure(251, 24, kSes251, 1, "QEN251E0002"));
    json& drives = c["drives"];
    drives.push_back(drive(0, 0, "SAS", "HDD", "online", 2 * kTb, "SIMHD-S2000", "ZC1A0AB0", "N004"));
    drives.push_back(drive(1, 1, "SAS", "HDD", "online", 2 * kTb, "SIMHD-S2000", "ZC1A0AB1", "N004"));
    drives.push_back(drive(2, 2, "SAS", "HDD", "online", 2 * kTb, "SIMHD-S2000", "ZC1A0AB2", "N004"));
    // Dedicated to drive group 0, and larger than its members.
    drives.push_back(drive(3, 3, "SAS", "HDD", "hotSpare", 4 * kTb, "SIMHD-S4000", "V6G0KL3S", "C9J1"));
    drives.push_back(drive(4, 4, "SAS", "SSD", "online", kTb / 2, "SIMSD-S0480", "Y7K0A01T", "AM05"));
    drives.push_back(drive(5, 5, "SAS", "SSD", "unconfiguredGood", kTb / 2, "SIMSD-S0480", "Y7K0A02T", "AM05"));
    // The drive whose media errors the event log records.
    json withErrors = drive(6, 6, "SATA", "HDD", "unconfiguredGood", kTb, "SIMHD-A1000", "WMC6M0D1", "RR07");
    withErrors["mediaErrors"] = 1;
    drives.push_back(withErrors);
    // The global spare can stand in for a member of drive group 0: same kind, no smaller.
    drives.push_back(drive(7, 7, "SAS", "HDD", "hotSpare", 2 * kTb, "SIMHD-S2000", "ZC1A0AB7", "N004"));
    // A JBOD that holds a partition: turning JBOD mode off asks for force.
    json system = drive(8, 8, "SATA", "SSD", "jbod", kTb / 4, "SIMSD-A0240", "S47MNA0M1", "HXM7");
    system["sectors"] = json{{"0", mbrSector(static_cast<uint32_t>(kTb / 4 - 4096))}};
    drives.push_back(system);
    // The JBOD: a drive exposed to the host as JBOD 9.
    drives.push_back(drive(9, 9, "SATA", "SSD", "online", kTb / 4, "SIMSD-A0240", "S47MNA0M2", "HXM7"));
    drives.push_back(drive(10, 10, "NVMe", "SSD", "unconfiguredGood", 2 * kTb, "SIMSD-N1920", "S4YNNE0N1", "EPK98B5Q"));
    drives.push_back(drive(11, 11, "NVMe", "SSD", "unconfiguredBad", 2 * kTb, "SIMSD-N1920", "S4YNNE0N2", "EPK98B5Q"));
    // Two drives moved here from another controller: they carry its RAID 1 (below).
    drives.push_back(drive(36, 12, "SAS", "HDD", "unconfiguredGood", kTb, "SIMHD-S1000", "ZD2B0EF2", "N004"));
    drives.push_back(drive(37, 13, "SAS", "HDD", "unconfiguredGood", kTb, "SIMHD-S1000", "ZD2B0EF3", "N004"));
    // Enclosure 251: the free drives new VDs of every level and an SSD cache are made of.
    for (unsigned slot = 0; slot < 20; ++slot)
        drives.push_back(drive(12 + slot, slot, "SAS", "HDD", "unconfiguredGood", 2 * kTb, "SIMHD-S2000",
                               ("ZC1B1" + std::to_string(100 + slot)).c_str(), "N004", 251));
    for (unsigned slot = 20; slot < 24; ++slot)
        drives.push_back(drive(12 + slot, slot, "SAS", "SSD", "unconfiguredGood", kTb, "SIMSD-S0960",
                               ("Y7K1B" + std::to_string(100 + slot)).c_str(), "AM07", 251));
    // Drive group 0: RAID 5 on three drives carrying two VDs; drive group 1: RAID 1 that lost a
    // drive; the JBOD's own array.
    c["arrays"].push_back(json{{"ref", 0},
                               {"sizeBlocks", coerced(2 * kTb)},
                               {"drives", {{{"deviceId", 0}}, {{"deviceId", 1}}, {{"deviceId", 2}}}}});
    c["arrays"].push_back(
        json{{"ref", 1}, {"sizeBlocks", coerced(kTb / 2)}, {"drives", {{{"deviceId", 4}}, {{"missing", true}}}}});
    c["arrays"].push_back(json{{"ref", 2}, {"sizeBlocks", coerced(kTb / 4)}, {"drives", {{{"deviceId", 9}}}}});
    // Made when the event log says so.
    c["logicalDrives"].push_back(ld(0, "data", 5, 3, 0, 0, kTb, kLogStart + 3600));
    // The boot VD holds an operating system: an EFI system and a data partition. Deleting or
    // initializing it asks for force.
    json boot = ld(1, "boot", 1, 0, 1, 0, coerced(kTb / 2), kLogStart + 3700);
    boot["image"] = "gptEsp";
    c["logicalDrives"].push_back(boot);
    c["logicalDrives"].push_back(ld(2, "scratch", 5, 3, 0, kTb, coerced(2 * kTb) - kTb, kLogStart + 3610));
    json jbod = ld(9, "", 0, 0, 2, 0, coerced(kTb / 4));
    jbod["flashVd"] = 4;  // exposed as a JBOD
    c["logicalDrives"].push_back(jbod);
    // Revertible, as spares are made by default: a member they stand in for gets its data back.
    // Each keeps the size it was made with, coerced as the drive groups' drives are.
    c["spares"].push_back(json{{"deviceId", 7}, {"revertible", true}, {"coercedBlocks", coerced(2 * kTb)}});
    c["spares"].push_back(
        json{{"deviceId", 3}, {"dedicatedTo", {0}}, {"revertible", true}, {"coercedBlocks", coerced(4 * kTb)}});
    // The foreign configuration of drives 36 and 37: a RAID 1 with one VD, made as VD 5 of another
    // controller some months before the log begins; its NAA id goes with it.
    json archive = ld(0, "archive", 1, 0, 0, 0, coerced(kTb));
    char naa[33];
    std::snprintf(naa, sizeof(naa), "6%015llx%08x%08x",
                  static_cast<unsigned long long>(kForeignOriginSas & 0x0FFFFFFFFFFFFFFFull), kLogStart - 200 * kDay,
                  5u);
    archive["naaId"] = naa;
    json foreign = {
        {"arrays",
         json::array(
             {json{{"ref", 0}, {"sizeBlocks", coerced(kTb)}, {"drives", {{{"deviceId", 36}}, {{"deviceId", 37}}}}}})},
        {"logicalDrives", json::array({archive})},
        {"spares", json::array()}};
    c["foreignConfigs"] = json::array({foreign});
    // Sixteen phys: connectors C0 and C1 lead to the expanders of enclosures 252 and 251, C2 and C3
    // are free.
    json phys = json::array();
    for (unsigned i = 0; i < 16; ++i)
        phys.push_back(phy(i < 4 ? kExpander252 : i < 8 ? kExpander251 : 0, i / 4, i / 4));
    // A few errors on two linked phys; the free phys count none.
    phys[1]["invalidDwords"] = 4;
    phys[1]["disparity"] = 2;
    phys[6]["lossOfSync"] = 1;
    phys[6]["resetProblems"] = 1;
    p["phys"] = phys;
    // The NVMe drives of enclosure 252 take two PCIe lanes each of connector C0, on its port.
    json lanes = json::array();
    for (unsigned i = 0; i < 4; ++i)
        lanes.push_back(json{{"wwid", hex64(driveSas(10 + i / 2))},
                             {"laneId", i},
                             {"deviceType", 3},
                             {"connector", 0},
                             {"supportedSpeeds", 0x0F},
                             {"linkWidth", 0},
                             {"maxSpeed", 0x08},
                             {"curSpeed", 0x08}});
    p["lanes"] = lanes;
    p["connectors"] = json::array({json{{"name", "C0"}, {"location", 2}}, json{{"name", "C1"}, {"location", 2}},
                                   json{{"name", "C2"}, {"location", 2}}, json{{"name", "C3"}, {"location", 2}}});
    c["expanders"] = json::array(
        {expander(kExpander252, 0, drives, 252, 16, kSes252), expander(kExpander251, 4, drives, 251, 24, kSes251)});
    controller0Events(c);
    return c;
}

json secondController() {
    json c = controller(1, 0x0014, 0x4014, 0x5E, "VastaRAID 9740-8i", "SKC4109311", 544, 3, kController1Sas, "QX41");
    // Started 37 s before its clock was established (its log says so).
    c["profile"]["poweredOnAt"] = kLogStart - 37;
    c["profile"]["infoBytes"] = hardwareInfo(8, 48);
    c["enclosures"].push_back(enclosure(250, 8, 0x500605B00000CDFFull, 0, "QEN250E0003"));
    for (unsigned slot = 0; slot < 4; ++slot) {
        json d = drive(20 + slot, slot, "SAS", "HDD", slot < 2 ? "online" : "unconfiguredGood", kTb, "SIMHD-S1000",
                       ("ZD2B0CD" + std::to_string(slot)).c_str(), "N004");
        d["enclosure"] = 250;
        c["drives"].push_back(d);
    }
    c["arrays"].push_back(
        json{{"ref", 0}, {"sizeBlocks", coerced(kTb)}, {"drives", {{{"deviceId", 20}}, {{"deviceId", 21}}}}});
    c["logicalDrives"].push_back(ld(0, "stripe", 0, 0, 0, 0, coerced(kTb), kLogStart + 3600));
    // Eight phys: the first four, connector C0, to the drives of the direct-attached backplane;
    // drive records give each path's port as a nibble.
    json phys = json::array();
    for (unsigned i = 0; i < 8; ++i) phys.push_back(phy(i < 4 ? driveSas(20 + i) : 0, i / 4, i));
    c["profile"]["phys"] = phys;
    c["profile"]["connectors"] =
        json::array({json{{"name", "C0"}, {"location", 2}}, json{{"name", "C1"}, {"location", 2}}});
    c["profile"]["capabilities"].push_back("supportMoreThan8Phys");
    controller1Events(c);
    return c;
}

}  // namespace

json defaultHost() {
    return json{{"version", 2},
                {"controllers", json::array({firstController(), secondController()})},
                {"faults", json::array()}};
}

}  // namespace simhost
