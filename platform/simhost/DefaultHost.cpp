// The built-in host: controller 0 with an enclosure, a dozen drives of every kind, a RAID 5 drive
// group carrying two VDs, a degraded RAID 1 with a missing drive, a global and a dedicated hot
// spare and a JBOD; controller 1 with the extended array layout and OEM wording.
#include <cstring>

#include "firmware/CtrlProps.h"
#include "platform/simhost/SimHost.h"

namespace simhost {

namespace {

const uint64_t kTb = 1953525168ull;  // 1 TB in 512-byte blocks

json drive(unsigned deviceId, unsigned slot, const char* interface, const char* media, const char* state,
           uint64_t sizeBlocks, const char* model, const char* serial, const char* firmware) {
    return json{{"deviceId", deviceId},
                {"seqNum", 1},
                {"enclosure", 252},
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
                {"sasAddress", "0x5000C500" + std::to_string(10000000 + deviceId)},
                {"temperature", 31 + deviceId % 7},
                {"mediaErrors", 0},
                {"otherErrors", 0},
                {"predictiveFailures", 0}};
}

// Blocks per drive an array uses: the drive's size coerced to whole MiB.
uint64_t coerced(uint64_t blocks) { return blocks & ~static_cast<uint64_t>(2047); }

json profile(const char* product, const char* serial, unsigned arrayLayout) {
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
    mfc.sasAddress = 0x500605B00000AB00ull;
    mfc.defaultStripSize = 8;
    mfc.defaultWritePolicy = 1;
    mfc.defaultReadPolicy = 1;
    return json{
        {"productName", product},
        {"serialNumber", serial},
        {"firmwarePackage", "52.26.0-5179"},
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
          "supportJbod",
          "supportSasDrives",
          "supportSataDrives",
          "supportNvmeDrives",
          "memoryPresent",
          "ldReadPolicy",
          "ldWritePolicy",
          "ldIoPolicy",
          "ldAccessPolicy",
          "ldDiskCachePolicy",
          "supportSecurity",
          "supportEnclosureEnumeration",
          "supportExtEnclosure"}},
        {"components",
         {{{"name", "APP "}, {"version", "5.260.02-3987"}}, {{"name", "BIOS"}, {"version", "7.26.00.0_0x071A0000"}}}},
        {"properties", toHex(&prop, sizeof(prop))},
        {"bios", toHex(&bios, sizeof(bios))},
        {"mfcDefaults", toHex(&mfc, sizeof(mfc))},
        {"manufacturing",
         {{"date", {{"year", 24}, {"month", 3}, {"day", 14}}}, {"serialNumber", serial}, {"revision", "B1"}}}};
}

json controller(unsigned id, unsigned device, unsigned subDevice, unsigned bus, const char* product, const char* serial,
                unsigned arrayLayout, unsigned oemId) {
    return json{{"id", id},
                {"pci",
                 {{"vendorId", 0x1E81},
                  {"deviceId", device},
                  {"subVendorId", 0x1E81},
                  {"subDeviceId", subDevice},
                  {"bus", bus},
                  {"device", 0},
                  {"function", 0},
                  {"domain", 0}}},
                {"oemId", oemId},
                {"driver", {{"name", "qxraid"}, {"version", "7.728.02.00"}}},
                {"profile", profile(product, serial, arrayLayout)},
                {"enclosures", json::array()},
                {"drives", json::array()},
                {"arrays", json::array()},
                {"logicalDrives", json::array()},
                {"spares", json::array()},
                {"events", json::array()}};
}

json enclosure(unsigned deviceId, unsigned slots, const char* sasAddress) {
    return json{{"deviceId", deviceId},
                {"slots", slots},
                {"position", 1},
                {"connector", 0},
                {"type", 2},
                {"powerSupplies", 2},
                {"fans", 4},
                {"temperatureSensors", 2},
                {"alarms", 0},
                {"sims", 1},
                {"vendor", "QEN"},
                {"product", "VirtualSES"},
                {"sasAddress", sasAddress}};
}

json ld(unsigned targetId, const char* name, unsigned primary, unsigned qualifier, unsigned array, uint64_t startBlock,
        uint64_t blocks) {
    return json{{"targetId", targetId},
                {"seqNum", 1},
                {"name", name},
                {"raid", {{"primary", primary}, {"qualifier", qualifier}, {"secondary", 0}}},
                {"stripSize", 8},
                {"cachePolicy", 0x0D},
                {"accessPolicy", 0},
                {"diskCachePolicy", 0},
                {"spans", {{{"array", array}, {"startBlock", startBlock}, {"blocks", blocks}}}}};
}

}  // namespace

json defaultHost() {
    json first = controller(0, 0x0010, 0x4010, 0x3B, "VastaRAID 9760-16i", "SKC4102877", 288, 0);
    first["enclosures"].push_back(enclosure(252, 16, "0x500605B00000ABFF"));
    first["battery"] = json{{"type", 5},
                            {"temperature", 27},
                            {"status", 0},
                            {"chargePercent", 98},
                            {"remainingCapacity", 540},
                            {"fullChargeCapacity", 560},
                            {"deviceName", "CVPM05"},
                            {"autoLearnPeriod", 2419200}};
    json& drives = first["drives"];
    drives.push_back(drive(0, 0, "SAS", "HDD", "online", 2 * kTb, "SIMHD-S2000", "ZC1A0AB0", "N004"));
    drives.push_back(drive(1, 1, "SAS", "HDD", "online", 2 * kTb, "SIMHD-S2000", "ZC1A0AB1", "N004"));
    drives.push_back(drive(2, 2, "SAS", "HDD", "online", 2 * kTb, "SIMHD-S2000", "ZC1A0AB2", "N004"));
    // Dedicated to drive group 0, and larger than its members.
    drives.push_back(drive(3, 3, "SAS", "HDD", "hotSpare", 4 * kTb, "SIMHD-S4000", "V6G0KL3S", "C9J1"));
    drives.push_back(drive(4, 4, "SAS", "SSD", "online", kTb / 2, "SIMSD-S0480", "Y7K0A01T", "AM05"));
    drives.push_back(drive(5, 5, "SAS", "SSD", "unconfiguredGood", kTb / 2, "SIMSD-S0480", "Y7K0A02T", "AM05"));
    drives.push_back(drive(6, 6, "SATA", "HDD", "unconfiguredGood", kTb, "SIMHD-A1000", "WMC6M0D1", "RR07"));
    // The global spare can stand in for a member of drive group 0: same kind, no smaller.
    drives.push_back(drive(7, 7, "SAS", "HDD", "hotSpare", 2 * kTb, "SIMHD-S2000", "ZC1A0AB7", "N004"));
    drives.push_back(drive(8, 8, "SATA", "SSD", "unconfiguredGood", kTb / 4, "SIMSD-A0240", "S47MNA0M1", "HXM7"));
    drives.push_back(drive(9, 9, "SATA", "SSD", "jbod", kTb / 4, "SIMSD-A0240", "S47MNA0M2", "HXM7"));
    drives.push_back(drive(10, 10, "NVMe", "SSD", "unconfiguredGood", 2 * kTb, "SIMSD-N1920", "S4YNNE0N1", "EPK98B5Q"));
    drives.push_back(drive(11, 11, "NVMe", "SSD", "unconfiguredBad", 2 * kTb, "SIMSD-N1920", "S4YNNE0N2", "EPK98B5Q"));
    // Drive group 0: RAID 5 on three drives carrying two VDs; drive group 1: RAID 1 that lost a drive.
    first["arrays"].push_back(json{{"ref", 0},
                                   {"sizeBlocks", coerced(2 * kTb)},
                                   {"drives", {{{"deviceId", 0}}, {{"deviceId", 1}}, {{"deviceId", 2}}}}});
    first["arrays"].push_back(
        json{{"ref", 1}, {"sizeBlocks", coerced(kTb / 2)}, {"drives", {{{"deviceId", 4}}, {{"missing", true}}}}});
    first["logicalDrives"].push_back(ld(0, "data", 5, 3, 0, 0, kTb));
    first["logicalDrives"].push_back(ld(1, "boot", 1, 0, 1, 0, coerced(kTb / 2)));
    first["logicalDrives"].push_back(ld(2, "scratch", 5, 3, 0, kTb, coerced(2 * kTb) - kTb));
    first["spares"].push_back(json{{"deviceId", 7}});
    first["spares"].push_back(json{{"deviceId", 3}, {"dedicatedTo", {0}}});

    json second = controller(1, 0x0014, 0x4014, 0x5E, "VastaRAID 9740-8i", "SKC4109311", 544, 3);
    second["enclosures"].push_back(enclosure(250, 8, "0x500605B00000CDFF"));
    for (unsigned slot = 0; slot < 4; ++slot) {
        json d = drive(20 + slot, slot, "SAS", "HDD", slot < 2 ? "online" : "unconfiguredGood", kTb, "SIMHD-S1000",
                       ("ZD2B0CD" + std::to_string(slot)).c_str(), "N004");
        d["enclosure"] = 250;
        second["drives"].push_back(d);
    }
    second["arrays"].push_back(
        json{{"ref", 0}, {"sizeBlocks", coerced(kTb)}, {"drives", {{{"deviceId", 20}}, {{"deviceId", 21}}}}});
    second["logicalDrives"].push_back(ld(0, "stripe", 0, 0, 0, 0, coerced(kTb)));
    return json{{"version", 2}, {"controllers", json::array({first, second})}, {"faults", json::array()}};
}

}  // namespace simhost
