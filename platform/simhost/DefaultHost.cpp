// The built-in host: two RAID-family controllers, the first with an enclosure and a dozen drives.
#include "platform/simhost/SimHost.h"

namespace simhost {

namespace {

json drive(unsigned deviceId, unsigned slot, const char* interface, const char* media, const char* state,
           uint64_t sizeBlocks, const char* model, const char* serial, const char* firmware) {
    return json{{"deviceId", deviceId},     {"enclosure", 252},    {"slot", slot},
                {"interface", interface},   {"media", media},      {"state", state},
                {"sizeBlocks", sizeBlocks}, {"blockSize", 512},    {"model", model},
                {"serialNumber", serial},   {"firmware", firmware}};
}

json controller(unsigned id, unsigned device, unsigned subDevice, unsigned bus, const char* product,
                const char* serial) {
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
                {"oemId", 0},
                {"driver", {{"name", "qxraid"}, {"version", "7.728.02.00"}}},
                {"info",
                 {{"productName", product},
                  {"serialNumber", serial},
                  {"firmwarePackage", "52.26.0-5179"},
                  {"firmwareVersion", "5.260.02-3987"},
                  {"biosVersion", "7.26.00.0_0x071A0000"},
                  {"memorySizeMB", 8192}}},
                {"enclosures", json::array()},
                {"drives", json::array()},
                {"driveGroups", json::array()},
                {"virtualDrives", json::array()},
                {"spares", json::array()},
                {"events", json::array()}};
}

}  // namespace

json defaultHost() {
    json first = controller(0, 0x0010, 0x4010, 0x3B, "VastaRAID 9760-16i", "SKC4102877");
    first["enclosures"].push_back(json{{"deviceId", 252},
                                       {"slots", 16},
                                       {"vendor", "QEN"},
                                       {"product", "VirtualSES"},
                                       {"sasAddress", "0x500605B00000ABFF"}});
    const uint64_t tb = 1953525168ull;  // 1 TB in 512-byte blocks
    json& drives = first["drives"];
    drives.push_back(drive(0, 0, "SAS", "HDD", "online", 2 * tb, "SIMHD-S2000", "ZC1A0AB0", "N004"));
    drives.push_back(drive(1, 1, "SAS", "HDD", "online", 2 * tb, "SIMHD-S2000", "ZC1A0AB1", "N004"));
    drives.push_back(drive(2, 2, "SAS", "HDD", "online", 2 * tb, "SIMHD-S2000", "ZC1A0AB2", "N004"));
    drives.push_back(drive(3, 3, "SAS", "HDD", "unconfiguredGood", 4 * tb, "SIMHD-S4000", "V6G0KL3S", "C9J1"));
    drives.push_back(drive(4, 4, "SAS", "SSD", "online", tb / 2, "SIMSD-S0480", "Y7K0A01T", "AM05"));
    drives.push_back(drive(5, 5, "SAS", "SSD", "online", tb / 2, "SIMSD-S0480", "Y7K0A02T", "AM05"));
    drives.push_back(drive(6, 6, "SATA", "HDD", "unconfiguredGood", tb, "SIMHD-A1000", "WMC6M0D1", "RR07"));
    // The global spare can stand in for a member of drive group 0: same kind, no smaller.
    drives.push_back(drive(7, 7, "SAS", "HDD", "hotSpare", 2 * tb, "SIMHD-S2000", "ZC1A0AB7", "N004"));
    drives.push_back(drive(8, 8, "SATA", "SSD", "unconfiguredGood", tb / 4, "SIMSD-A0240", "S47MNA0M1", "HXM7"));
    drives.push_back(drive(9, 9, "SATA", "SSD", "jbod", tb / 4, "SIMSD-A0240", "S47MNA0M2", "HXM7"));
    drives.push_back(drive(10, 10, "NVMe", "SSD", "unconfiguredGood", 2 * tb, "SIMSD-N1920", "S4YNNE0N1", "EPK98B5Q"));
    drives.push_back(drive(11, 11, "NVMe", "SSD", "unconfiguredBad", 2 * tb, "SIMSD-N1920", "S4YNNE0N2", "EPK98B5Q"));
    first["driveGroups"].push_back(json{{"id", 0}, {"raidLevel", 5}, {"drives", {0, 1, 2}}});
    first["driveGroups"].push_back(json{{"id", 1}, {"raidLevel", 1}, {"drives", {4, 5}}});
    first["virtualDrives"].push_back(
        json{{"targetId", 0}, {"driveGroup", 0}, {"name", "data"}, {"raidLevel", 5}, {"sizeBlocks", 4 * tb}});
    first["virtualDrives"].push_back(
        json{{"targetId", 1}, {"driveGroup", 1}, {"name", "boot"}, {"raidLevel", 1}, {"sizeBlocks", tb / 2}});
    first["spares"].push_back(json{{"deviceId", 7}, {"type", "global"}});

    json second = controller(1, 0x0014, 0x4014, 0x5E, "VastaRAID 9740-8i", "SKC4109311");
    return json{{"version", 1}, {"controllers", json::array({first, second})}, {"faults", json::array()}};
}

}  // namespace simhost
