// The controller information record, the properties and defaults records, the phy-connection
// table and their small helpers (chip revision, bus type, versions, temperatures, stripe codes).
#include "libs/quarrix_ir3/Ir3CtrlInfo.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "libs/quarrix_ir3/Ir3Debug.h"
#include "libs/quarrix_ir3/Ir3DeviceCache.h"
#include "libs/quarrix_ir3/Ir3Discovery.h"
#include "libs/quarrix_ir3/Ir3LogicalDrives.h"
#include "libs/quarrix_ir3/Ir3OptionRom.h"
#include "libs/quarrix_ir3/Ir3Pages.h"
#include "libs/quarrix_ir3/Ir3System.h"
#include "libs/quarrix_ir3/Ir3Upload.h"
#include "qxcore/QxBiosVersion.h"
#include "qxcore/QxConnectors.h"
#include "qxcore/QxPageNeeds.h"

namespace qxir3 {

namespace {

// RAID action: set a RAID function's rate on a volume.
const uint8_t kActionSetRaidFunctionRate = 0x19;

// A zeroed page buffer that frees whatever the page reader hands back.
class PageBuffer {
public:
    // The allocation may fail, so callers test ok() before they use the buffer.
    explicit PageBuffer(uint32_t size) : bytes(static_cast<uint8_t*>(std::calloc(1, size))), capacity(size) {}
    ~PageBuffer() { std::free(bytes); }
    PageBuffer(const PageBuffer&) = delete;
    PageBuffer& operator=(const PageBuffer&) = delete;
    bool ok() const { return bytes != nullptr; }
    uint8_t* get() { return bytes; }
    // For page functions that may replace the block. This way leaves capacity as it was, so such
    // callers have to use the length they get back.
    uint8_t** slot() { return &bytes; }
    uint32_t size() const { return capacity; }
    void clear() { std::memset(bytes, 0, capacity); }
    // A page shorter than need bytes, those the caller takes, fails the read.
    uint32_t read(uint32_t ctrlId, uint8_t type, uint8_t ext, uint8_t number, uint32_t address, uint32_t need) {
        uint32_t length = 0;
        uint32_t rval = ReadPage(ctrlId, type, ext, number, address, &bytes, capacity, &length, need);
        // A page longer than the buffer raises capacity, which clear() and the loops bounded by
        // size() rely on.
        if (rval == QX_SUCCESS && length > capacity) capacity = length;
        return rval;
    }

private:
    uint8_t* bytes;
    uint32_t capacity;
};

// A name needs at least two characters, as GetChipName copies two bytes of it.
struct ChipRow {
    uint16_t deviceId;
    uint8_t revisionId;
    const char* name;
};
const ChipRow kChips[] = {
    {0x00E6, 0, "A0"}, {0x00E6, 1, "A1"}, {0x00E6, 2, "B0"}, {0x00E6, 3, "C0"},
    {0x00E7, 0, "A0"}, {0x00E7, 1, "A1"}, {0x00E7, 2, "B0"},
};

// Needs message version 0x0105 with header version 0x0D00 or later, or a higher message version,
// and the RAID capability bit as well. 0x0105 with 0x0C00 fails, while 0x0106 passes with whatever
// header version it has.
bool integratedRaidCapable(const QX_CTRL_S* ctrl) {
    uint16_t msgVersion = rd16(ctrl->m_iocFactsReply, 0);
    uint16_t headerVersion = rd16(ctrl->m_iocFactsReply, 4);
    bool version = msgVersion > 0x0105 || (msgVersion == 0x0105 && headerVersion >= 0x0D00);
    return version && (rd32(ctrl->m_iocFactsReply, 28) & kIntegratedRaid) != 0;
}

// Adds one image component; the text may run on into the entry's date and time fields.
void addComponent(uint8_t* record, const char* name, const char* version) {
    // The record has room for eight entries of 72 bytes from offset 184, with their count at 180;
    // a ninth is dropped. The third entry starts at 184 + 144 = 328.
    uint32_t count = rd32(record, 180);
    if (count >= 8) return;
    uint8_t* entry = record + 184 + 72 * count;
    std::snprintf(reinterpret_cast<char*>(entry), 8, "%s", name);
    std::snprintf(reinterpret_cast<char*>(entry + 8), 64, "%s", version);
    wr32(record, 180, count + 1);
}

// Packs the minimum into the low four bits and the maximum above them: 2 and 8 give 0x82.
// GetCtrlInfoFunc gets the maximum back by shifting right by four.
uint16_t driveCounts(uint8_t minimum, uint8_t maximum) {
    return static_cast<uint16_t>((minimum & 0xF) | (static_cast<uint16_t>(maximum) << 4));
}

// Step 8: volume and failed-disk counts of the active configuration.
uint32_t countVolumes(uint32_t ctrlId, uint8_t* record) {
    // Holds the 48-byte head and one 8-byte element; a longer page is handled through the length
    // returned.
    PageBuffer config(56);
    if (!config.ok()) {
        QXDebugLog("GetCtrlInfoFunc: Memory alloc failed\n");
        return QX_ERR_MEMORY_ALLOC_FAILED;
    }
    uint32_t length = 0;
    uint32_t rval = GetRaidConfigPage(ctrlId, kActiveRaidConfig, config.slot(), config.size(), &length);
    if (rval != QX_SUCCESS) {
        QXDebugLog("GetCtrlInfoFunc: GetRaidConfigPage failed rval:%d\n", rval);
        return rval;
    }
    uint8_t* page = config.get();
    uint32_t elements = page[44];
    uint16_t present = 0, degraded = 0, offline = 0, failed = 0;
    for (uint32_t e = 0; e < elements; ++e) {
        size_t at = 48 + 8u * e;
        if (at + 8 > length) break;  // the page ends before the element
        // Only elements of type 0 are volumes; bytes 2 and 3 then hold the handle that addresses
        // the volume page.
        if ((rd16(page, at) & 0xF) != 0) continue;
        PageBuffer volume(44);
        if (!volume.ok()) return QX_ERR_MEMORY_ALLOC_FAILED;
        rval = volume.read(ctrlId, kPageRaidVolume, 0, 0, 0x10000000u | rd16(page, at + 2),
                           qxcore::kIr3CtrlInfoVolumePage0);
        if (rval != QX_SUCCESS) {
            QXDebugLog("GetCtrlInfoFunc: GetVolumePage0 failed rval %d\n", rval);
            // A volume whose page cannot be read is left out of the counts, and the others are
            // still counted.
            continue;
        }
        // States 4 and 1 count twice, once as present and once on their own. Volumes in states 5,
        // 4, 1 and 3 give three present, one degraded and one offline.
        uint8_t state = volume.get()[6];
        if (state == 5 || state == 4 || state == 1) ++present;
        if (state == 4) ++degraded;
        if (state == 1) ++offline;
        uint32_t members = volume.get()[36];
        for (uint32_t m = 0; m < members; ++m) {
            size_t entry = 40 + 4u * m;
            // Members take 4 bytes each from offset 40, so 44 bytes hold one; a second one needs
            // 48. The limit is the real page size, whatever number the page states.
            if (entry + 4 > volume.size()) break;
            PageBuffer disk(120);
            if (!disk.ok()) return QX_ERR_MEMORY_ALLOC_FAILED;
            GetPhysDiskPage0(ctrlId, volume.get()[entry + 2], disk.slot());
            uint8_t diskState = disk.get()[80];
            // States 7 and 3 are the good ones. A page that stays zeroed gives state 0, so its
            // disk counts as failed.
            if (diskState != 7 && diskState != 3) ++failed;
        }
    }
    // Written at the very end, so an error return above leaves these four counts at zero.
    wr16(record, 1472, present);
    wr16(record, 1474, degraded);
    wr16(record, 1476, offline);
    wr16(record, 1484, failed);
    return QX_SUCCESS;
}

void nvdataComponent(uint32_t ctrlId, uint8_t* record) {
    PageBuffer unit(20);
    if (!unit.ok() || unit.read(ctrlId, kPageIoUnit, 0, 0, 0, qxcore::kIr3CtrlInfoIoUnitPage0) != QX_SUCCESS) return;
    char def[16], per[16], text[64];
    VersionText(rd32(unit.get(), 12), def, sizeof(def));
    VersionText(rd32(unit.get(), 16), per, sizeof(per));
    // Equal default and persistent versions give a single text; different ones are both shown with
    // their labels.
    if (rd32(unit.get(), 12) == rd32(unit.get(), 16))
        std::snprintf(text, sizeof(text), "%s", def);
    else
        std::snprintf(text, sizeof(text), "%s (default) %s (persistent)", def, per);
    addComponent(record, "NVDATA", text);
}

void temperatures(uint32_t ctrlId, uint8_t* record) {
    // 0xFF marks a missing reading. It stays unless the sensor reports a unit, and bits 0x04 and
    // 0x08 of byte 1457 tell which of the two values are valid.
    record[1993] = 0xFF;
    record[1994] = 0xFF;
    PageBuffer unit7(40);
    if (!unit7.ok()) return;
    uint32_t rval = unit7.read(ctrlId, kPageIoUnit, 0, 7, 0, qxcore::kIr3CtrlInfoIoUnitPage7);
    if (rval != QX_SUCCESS) {
        QXDebugLog("GetCtrlInfoFunc: GetSasIOUnitPage7 failed rval 0x%x", rval);
        return;
    }
    uint8_t c;
    if (TemperatureCelsius(rd16(unit7.get(), 16), unit7.get()[18], &c)) {
        record[1993] = c;
        record[1457] |= 0x04;
    }
    if (TemperatureCelsius(rd16(unit7.get(), 20), unit7.get()[22], &c)) {
        record[1994] = c;
        record[1457] |= 0x08;
    }
    QXDebugLog("GetCtrlInfoFunc: IOCTemperature = 0x%x Board Temperature = 0x%x", record[1993], record[1994]);
}

}  // namespace

// Gives the position of the lowest set bit: 0x80 gives 7 and 0x300 gives 8. An empty map gives 7
// as well.
uint8_t GetStripeSizeCode(uint32_t map) {
    for (uint8_t i = 0; i < 32; ++i)
        if ((map & (1u << i)) != 0) return i;
    return 7;
}

// Units 0 means no reading: the result is false and celsius is left alone. Units 1 is Fahrenheit,
// limited to 0 to 254, so 100 becomes 68 * 5 / 9 = 37 and 20 becomes 0. Other units are taken as
// Celsius and cut to the low byte.
bool TemperatureCelsius(uint16_t value, uint8_t units, uint8_t* celsius) {
    if (units == 0) return false;
    if (units == 1) {
        // Whole degrees, truncated, in integers: x87 double arithmetic makes 212 F 99.999... C.
        long whole = (static_cast<long>(value) - 32) * 5 / 9;
        *celsius = static_cast<uint8_t>(whole < 0 ? 0 : (whole > 254 ? 254 : whole));
        return true;
    }
    *celsius = static_cast<uint8_t>(value & 0xFF);
    return true;
}

// Writes exactly two characters and no terminator, which the caller has to supply. A chip not in
// the table gets X and the first hex digit of its revision: 5 gives "X5", 0x12 gives "X1".
void GetChipName(uint16_t deviceId, uint8_t revisionId, char* out2) {
    QXDebugLog("GetChipName: GetChipName Entry \n");
    for (const ChipRow& row : kChips) {
        if (row.deviceId != deviceId || row.revisionId != revisionId) continue;
        std::memcpy(out2, row.name, 2);
        return;
    }
    char text[8];
    std::snprintf(text, sizeof(text), "X%x", revisionId);
    std::memcpy(out2, text, 2);
}

// Follows the capability list from the pointer at 0x34 and returns 3 for PCI-X, 2 for PCI Express
// and 1 when neither turns up; the first match decides. The space must be 256 bytes: an offset of
// 254 is the last whose next pointer, at 255, is still inside. From 0x50 with id 1 to 0x68 with id
// 0x10 the result is 2.
uint32_t PciBusTypeOf(const uint8_t* space) {
    bool seen[256] = {false};
    uint8_t at = space[0x34];
    // The walk stops at a zero pointer and at a capability it has already examined.
    while (at != 0 && !seen[at] && at <= 254) {
        seen[at] = true;
        uint8_t id = space[at];
        if (id == 7) {
            QXDebugLog("GetPCIBusType: PCI X bus type detected!! cap Id %d", id);
            return 3;
        }
        if (id == 0x10) {
            QXDebugLog("GetPCIBusType: PCI Express bus type detected!! cap Id %d", id);
            return 2;
        }
        QXDebugLog("GetPCIBusType: PCI cap Id %d", id);
        at = space[at + 1];
    }
    return 1;
}

// Sets the fixed values first, so an IT controller can return after one more byte without a page
// read. For the others, page 4 is optional, while the status of page 10 becomes the result even
// though the record is already filled.
uint32_t GetCtrlPropFunc(uint32_t ctrlId, uint8_t* props, uint32_t dataSize) {
    if (props == nullptr) return QX_ERR_INCORRECT_DATA_POINTER;
    if (dataSize < kCtrlPropSize) return QX_ERR_INCORRECT_DATA_SIZE;
    std::memset(props, 0, kCtrlPropSize);
    props[20] = 1;
    props[29] = 1;
    props[32] |= 0x01;
    if (IsCtrlIT(ctrlId)) {
        props[19] = 1;
        return QX_SUCCESS;
    }
    PageBuffer page4(108);
    if (!page4.ok()) {
        QXDebugLog("GetCtrlProp: Memory alloc pMnfPage4 failed\n");
        return QX_ERR_MEMORY_ALLOC_FAILED;
    }
    // Zeros stand in for an unreadable page, so the fields below come out as 0 instead of failing
    // the call.
    if (page4.read(ctrlId, kPageManufacturing, 0, 4, 0, qxcore::kIr3CtrlPropMfgPage4) != QX_SUCCESS) page4.clear();
    const uint8_t* p4 = page4.get();
    props[8] = props[10] = props[11] = p4[101];
    // Takes bits 10 to 12 of the word at offset 8: 0x1400 gives 5.
    props[17] = static_cast<uint8_t>((rd32(p4, 8) >> 10) & 7);
    props[19] = ((rd32(p4, 76) | rd32(p4, 80)) & 0x04) != 0 ? 1 : 0;
    PageBuffer page10(104);
    if (!page10.ok()) {
        QXDebugLog("GetCtrlProp: Memory alloc pMnfPage10 failed\n");
        return QX_ERR_MEMORY_ALLOC_FAILED;
    }
    uint32_t rval = page10.read(ctrlId, kPageManufacturing, 0, 10, 0, qxcore::kIr3CtrlPropMfgPage10);
    if (rval == QX_SUCCESS && (page10.get()[13] & 1) != 0) props[34] |= 0x01;
    return rval;
}

uint32_t GetCtrlProp(QxLibCmdParam* packet) {
    return GetCtrlPropFunc(packet->ctrlId, static_cast<uint8_t*>(packetData(packet)), packet->dataSize);
}

// Applies just one property, the rate in byte 8, to the volumes of the active configuration.
// Without volumes nothing is sent and the result is success. IT controllers are refused.
uint32_t SetCtrlProp(QxLibCmdParam* packet) {
    if (packet->dataSize < kCtrlPropSize) return QX_ERR_INCORRECT_DATA_SIZE;
    const uint8_t* props = static_cast<const uint8_t*>(packetData(packet));
    if (props == nullptr) return QX_ERR_INCORRECT_DATA_POINTER;
    if (IsCtrlIT(packet->ctrlId)) return QX_ERR_INVALID_CMD;
    std::vector<RaidElement> elements;
    uint32_t rval = ActiveConfigElements(packet->ctrlId, &elements);
    if (rval == QX_ERR_MEMORY_ALLOC_FAILED) QXDebugLog("SetCtrlProp: Memory alloc failed\n");
    if (rval != QX_SUCCESS) return rval;
    // The rebuild rate in byte 1 of the action data; byte 0 names the resync rate.
    const uint32_t word = static_cast<uint32_t>(props[8]) << 8;
    for (const RaidElement& e : elements)
        if (e.type == 0) rval = SendRaidAction(packet->ctrlId, kActionSetRaidFunctionRate, e.volDevHandle, 0, word);
    return rval;
}

// An IT controller gets the whole buffer zeroed. Otherwise byte 50 alone is written, and only if
// byte 4 of the page is not 0; the rest keeps what the caller put there.
uint32_t GetMFCDefaults(uint32_t ctrlId, uint8_t* data, uint32_t length) {
    if (data == nullptr) return QX_ERR_INCORRECT_DATA_POINTER;
    if (length < kMfcDefaultsSize) return QX_ERR_INCORRECT_DATA_SIZE;
    if (IsCtrlIT(ctrlId)) {
        std::memset(data, 0, length);
        return QX_SUCCESS;
    }
    PageBuffer page10(104);
    if (!page10.ok()) {
        QXDebugLog("GetMFCDefaults: Memory alloc pMnfPage10 failed\n");
        return QX_ERR_MEMORY_ALLOC_FAILED;
    }
    uint32_t rval = page10.read(ctrlId, kPageManufacturing, 0, 10, 0, qxcore::kIr3MfcDefaultsMfgPage10);
    if (rval == QX_SUCCESS && page10.get()[4] != 0) {
        data[50] = static_cast<uint8_t>((rd32(page10.get(), 12) >> 2) & 1);
        QXDebugLog("GetMFCDefaults: ctrlID:%d treatR1EAsR10:%d\n", ctrlId, data[50]);
    }
    return rval;
}

// Writes the number of phys at offset 0 and 16-byte entries from offset 8. An entry without a
// device is skipped and not cleared, so the caller has to pass a zeroed table. The number is the
// adapter's own, even when it exceeds the entries the table can hold.
uint32_t GetSASPhyConnection(uint32_t ctrlId, uint8_t* table) {
    PageBuffer unit(36), phy(32), device(56);
    if (!unit.ok() || !phy.ok() || !device.ok()) {
        QXDebugLog("GetSASPhyConnection: Memory alloc failed\n");
        return QX_ERR_MEMORY_ALLOC_FAILED;
    }
    uint32_t rval = unit.read(ctrlId, kPageExtended, kExtSasIoUnit, 0, 0, qxcore::kIr3PhyConnSasIoUnitPage0);
    if (rval != QX_SUCCESS) return rval;
    uint32_t phys = unit.get()[12];
    wr32(table, 0, phys);
    // Lives outside the loop: a type code other than 0, 1, 2 or 4 keeps the type found for the phy
    // before.
    uint8_t lastType = 0;
    for (uint32_t n = 0; n < phys && n < kPhyConnectionEntries; ++n) {
        // The status of both reads is ignored, so the buffers are cleared each time. Otherwise a
        // failed read would show the previous phy's device again; cleared, it gives type 0 and the
        // entry is skipped.
        phy.clear();
        phy.read(ctrlId, kPageExtended, kExtSasPhy, 0, n, qxcore::kIr3PhyConnSasPhyPage0);
        device.clear();
        device.read(ctrlId, kPageExtended, kExtSasDevice, 0, 0x20000000u | rd16(phy.get(), 12),
                    qxcore::kIr3PhyConnSasDevicePage0);
        uint32_t info = rd32(device.get(), 28);
        switch (info & 7) {
            case 0:
                lastType = 0;
                break;
            case 1:
                lastType = 1;
                break;
            case 2:
                lastType = 2;
                break;
            case 4:
                lastType = 3;
                break;
            default:
                break;
        }
        if (lastType == 0) continue;
        uint8_t* entry = table + 8 + 16 * n;
        wr64(entry, 0, rd64(device.get(), 12));
        entry[8] = phy.get()[14];
        // Device info bits 7, 4, 5, 6 and 8 move to bits 3 to 7 above the type, and bits 9 and 10
        // go to the next byte. 0x0481 gives type 1 with bit 3, so 0x09, and then 0x02.
        entry[12] = static_cast<uint8_t>(lastType | ((info >> 7) & 1) << 3 | ((info >> 4) & 1) << 4 |
                                         ((info >> 5) & 1) << 5 | ((info >> 6) & 1) << 6 | ((info >> 8) & 1) << 7);
        entry[13] = static_cast<uint8_t>((entry[13] & 0xFC) | ((info >> 9) & 1) | ((info >> 10) & 1) << 1);
    }
    return QX_SUCCESS;
}

// Fills the record step by step from configuration pages and cached controller data. IOC page 0,
// manufacturing pages 0 and 5, the volume count and allocations made here end the call on failure;
// most other reads merely leave their fields at zero or at a default. Later steps read bytes set
// by earlier ones, such as 1343, so their order matters.
uint32_t GetCtrlInfoFunc(uint32_t ctrlId, uint8_t* record) {
    QX_CTRL_S* ctrl = GetCtrl(ctrlId);
    if (ctrl == nullptr) {
        QXDebugLog("GetCtrlInfoFunc: pCtrl is NULL, ctrlId %d\n", ctrlId);
        return QX_ERR_INVALID_CTRL;
    }
    std::memset(record, 0, kCtrlInfoSize);
    QXDebugLog("GetCtrlInfoFunc: Entry\n");

    PageBuffer ioc0(28);
    if (!ioc0.ok()) {
        QXDebugLog("GetCtrlInfoFunc: Memory alloc pIOCPage0 failed\n");
        return QX_ERR_MEMORY_ALLOC_FAILED;
    }
    uint32_t rval = ioc0.read(ctrlId, kPageIoc, 0, 0, 0, qxcore::kIr3CtrlInfoIocPage0);
    if (rval != QX_SUCCESS) {
        QXDebugLog("GetCtrlInfoFunc: GetIOCPage0 failed rval %d\n", rval);
        return rval;
    }
    std::memcpy(record + 0, ioc0.get() + 12, 4);
    std::memcpy(record + 4, ioc0.get() + 24, 4);
    // Three zeroed bytes, because GetChipName writes two and the log below needs a terminator.
    char chip[3] = {0};
    GetChipName(rd16(ioc0.get(), 14), ioc0.get()[16], chip);
    std::memcpy(record + 10, chip, 2);
    QXDebugLog("GetCtrlInfoFunc: pCtrlInfo->pci.chipRevision %s", chip);

    uint8_t space[256];
    if (GetConfigSpaceFromBSF(ctrlId, space, sizeof(space)) == QX_SUCCESS) {
        uint32_t bus = PciBusTypeOf(space);
        // Plain PCI, or a configuration space that cannot be read, leaves both bits clear.
        if (bus == 3) record[32] |= 0x01;
        if (bus == 2) record[32] |= 0x02;
    }
    record[39] = 1;
    record[104] = 0x3E;
    record[1959] |= 0x10;
    record[111] = ctrl->phyCount;
    if (ctrl->phyCount > 8) record[1506] |= 0x04;
    for (uint32_t n = 0; n < ctrl->phyCount && n < kMaxPhys; ++n) {
        // The first eight addresses lie at 112 and the others in a second block: phy 7 goes to
        // 168, phy 8 to 1696 and phy 9 to 1704.
        size_t at = n < 8 ? 112 + 8 * n : 1696 + 8 * (n - 8);
        wr64(record, at, ctrl->phySasAddress[n]);
    }

    PageBuffer ioc6(60);
    if (!ioc6.ok()) return QX_ERR_MEMORY_ALLOC_FAILED;
    rval = GetIOCPage6(ctrlId, ioc6.slot());
    if (rval != QX_SUCCESS) {
        QXDebugLog("GetCtrlInfoFunc: GetIOCPage6 failed rval %d\n", rval);
        // With the page cleared, byte 22 reads 0, so the controller is described as one without
        // volume support instead of failing the call.
        ioc6.clear();
    } else {
        record[1343] = ioc6.get()[22];
    }
    record[1928] = 1;
    const bool volumes = ioc6.get()[22] != 0;

    PageBuffer mfg0(76);
    if (!mfg0.ok()) {
        QXDebugLog("GetCtrlInfoFunc: Memory alloc pMnfPage0 failed\n");
        return QX_ERR_MEMORY_ALLOC_FAILED;
    }
    rval = mfg0.read(ctrlId, kPageManufacturing, 0, 0, 0, qxcore::kIr3CtrlInfoMfgPage0);
    if (rval != QX_SUCCESS) {
        QXDebugLog("GetCtrlInfoFunc: GetManufacturingPage0 failed rval %d\n", rval);
        return rval;
    }
    QXDebugLog("size: %d\n", 16);
    std::memcpy(record + 1344, mfg0.get() + 28, 16);
    // Also kept in the controller's own data, so this call changes more than the record.
    std::memcpy(ctrl->productName, record + 1344, sizeof(ctrl->productName));
    std::memcpy(record + 1424, mfg0.get() + 60, 16);

    PageBuffer mfg5(32);
    if (!mfg5.ok()) {
        QXDebugLog("GetCtrlInfoFunc: Memory alloc pMnfPage5 failed\n");
        return QX_ERR_MEMORY_ALLOC_FAILED;
    }
    rval = mfg5.read(ctrlId, kPageManufacturing, 0, 5, 0, qxcore::kIr3CtrlInfoMfgPage5);
    if (rval != QX_SUCCESS) {
        QXDebugLog("GetCtrlInfoFunc: GetManufacturingPage5 failed rval %d\n", rval);
        return rval;
    }
    uint64_t sasAddress = rd64(mfg5.get(), 16);
    bool serialEmpty = true;
    // Tests 32 bytes although the page supplies 16; the rest is zero from the memset at the start.
    // A board without a serial number gets its SAS address as text, which is why page 5 is read
    // first.
    for (size_t i = 0; i < 32; ++i) serialEmpty = serialEmpty && record[1424 + i] == 0;
    if (serialEmpty) SasAddressText(sasAddress, reinterpret_cast<char*>(record + 1424));
    wr64(record, 40, sasAddress);

    record[1456] = static_cast<uint8_t>(0x20 | (record[1343] != 0 ? 0x04 : 0));
    wr32(record, 1460, 0);
    wr16(record, 1464, rd16(ctrl->m_iocFactsReply, 24));
    wr16(record, 1466, ctrl->m_iocFactsReply[20]);
    wr32(record, 1468, rd16(ctrl->m_iocFactsReply, 36));
    wr16(record, 1482, 0);
    wr16(record, 1920, 256);
    uint32_t disks = 0;
    wr16(record, 1478, static_cast<uint16_t>(CountValidPds(ctrlId, &disks)));
    wr16(record, 1480, static_cast<uint16_t>(disks));

    if (volumes) {
        rval = countVolumes(ctrlId, record);
        if (rval != QX_SUCCESS) return rval;
    }

    char version[32];
    if (GetFirmwareVersion(ctrlId, version, sizeof(version)) == QX_SUCCESS) {
        addComponent(record, "APP ", version);
        int major = 0, minor = 0, unit = 0, dev = 0;
        // The four parts serve the log alone; a part missing from the text stays 0.
        std::sscanf(version, "%d.%d.%d.%d", &major, &minor, &unit, &dev);
        QXDebugLog("GetCtrlInfoFunc: fwVersionMajor %d \n", major);
        QXDebugLog("GetCtrlInfoFunc: fwVersionMinor %d \n", minor);
        QXDebugLog("GetCtrlInfoFunc: fwVersionUnit %d \n", unit);
        QXDebugLog("GetCtrlInfoFunc: fwVersionDev %d \n", dev);
    }
    // The option-ROM versions are cached until a flash clears the x86 word.
    uint32_t* bios = ctrl->biosVersion;
    // A known x86 version skips the reading of the ROM; while that word is 0, each call reads
    // again. If all three versions are 0, no BIOS entry is added.
    if (bios[0] != 0 || GetCtrlBiosVersions(ctrlId, &bios[0], &bios[1], &bios[2]) == QX_SUCCESS) {
        if (bios[0] != 0 || bios[1] != 0 || bios[2] != 0) {
            char text[48];
            qxcore::BiosVersionText(bios[0], bios[1], bios[2], text, sizeof(text));
            addComponent(record, "BIOS", text);
        }
    }
    std::memcpy(record + 1600, ctrl->packageVersion, sizeof(ctrl->packageVersion));
    nvdataComponent(ctrlId, record);
    temperatures(ctrlId, record);
    uint32_t flashSize = 0;
    // Passes no buffer, as just the size is wanted. It is stored in whole megabytes: 0x800000
    // gives 8.
    if (UploadImage(ctrlId, kImageFlash, nullptr, 0, 0, &flashSize) == QX_SUCCESS) {
        wr16(record, 1490, static_cast<uint16_t>(flashSize / 1048576));
        QXDebugLog("GetCtrlInfoFunc: Upload Image for flashSize=0x%x, bytesRead=0x%x\n", flashSize, flashSize);
    }

    PageBuffer sas1(32);
    if (!sas1.ok()) return QX_ERR_MEMORY_ALLOC_FAILED;
    rval = sas1.read(ctrlId, kPageExtended, kExtSasIoUnit, 1, 0, qxcore::kIr3CtrlInfoSasIoUnitPage1);
    if (rval != QX_SUCCESS) {
        QXDebugLog("GetCtrlInfoFunc: GetSasIOUnitPage1 failed rval %d\n", rval);
    } else {
        // Indexed by bits 9 and 10 of the word at offset 8: a word of 0x0200 gives index 1 and the
        // value 0x01.
        static const uint8_t kDrives[4] = {0x03, 0x01, 0x02, 0x00};
        record[1520] |= kDrives[(rd16(sas1.get(), 8) >> 9) & 3];
    }

    wr16(record, 1926, 64);
    PageBuffer mfg4(108);
    if (!mfg4.ok()) {
        QXDebugLog("GetCtrlInfoFunc: Memory alloc pMnfPage4 failed\n");
        return QX_ERR_MEMORY_ALLOC_FAILED;
    }
    rval = mfg4.read(ctrlId, kPageManufacturing, 0, 4, 0, qxcore::kIr3CtrlInfoMfgPage4);
    if (rval == QX_SUCCESS) {
        // Clears and fills the properties inside the record, so it has to come before the bit set
        // at 1570, which is byte 34 of this block.
        GetCtrlPropFunc(ctrlId, record + 1536, kCtrlPropSize);
        wr16(record, 1926, 512);
        QXDebugLog("ExtFlags: %x\n", rd16(mfg4.get(), 9));
        uint32_t flags = rd32(mfg4.get(), 8);
        if ((flags & (1u << 22)) != 0) record[1520] |= 0x40;
        if ((flags & (1u << 23)) != 0) record[1520] |= 0x20;
    } else {
        QXDebugLog("GetCtrlInfoFunc: GetManufacturingPage4 failed rval %d\n", rval);
        // Leaves the flags used below at 0, so the capability bits of IOC page 6 decide alone.
        mfg4.clear();
    }
    record[1528] |= 0x01;

    if (volumes) {
        uint32_t caps = rd32(ioc6.get(), 4);
        uint32_t flags = rd32(mfg4.get(), 8);
        // A RAID level is reported if its capability bit is set and its flag in page 4 is clear.
        // Capabilities 0x0E with flags 0x10 drop the second level: byte 1500 becomes 0x09 and byte
        // 1501 gets 0x04.
        if ((caps & 0x02) != 0 && (flags & 0x08) == 0) record[1500] |= 0x01;
        if ((caps & 0x08) != 0 && (flags & 0x10) == 0) record[1500] |= 0x02;
        if ((caps & 0x04) != 0 && (flags & 0x20) == 0) {
            record[1500] |= 0x08;
            record[1501] |= 0x04;
        }
        record[1505] = 0x48;
        record[1507] |= 0x13;
        PageBuffer mfg10(104);
        if (!mfg10.ok()) {
            QXDebugLog("GetCtrlInfoFunc: Memory alloc pMnfPage10 failed\n");
            return QX_ERR_MEMORY_ALLOC_FAILED;
        }
        if (mfg10.read(ctrlId, kPageManufacturing, 0, 10, 0, qxcore::kIr3CtrlInfoMfgPage10) == QX_SUCCESS) {
            uint32_t word = rd32(mfg10.get(), 12);
            // The word counts only if byte 4 of the page is not 0. Starting from 0x13, a word with
            // both low bits set leaves 0x01, the value used for a controller without volumes; an
            // unreadable page leaves 0x13.
            if (mfg10.get()[4] != 0) {
                if ((word & 0x02) != 0) record[1507] &= static_cast<uint8_t>(~0x02);
                if ((word & 0x01) != 0) record[1507] &= static_cast<uint8_t>(~0x10);
            }
            uint8_t pi = mfg10.get()[13] & 1;
            record[1956] = static_cast<uint8_t>((record[1956] & ~1) | pi);
            record[1570] = static_cast<uint8_t>((record[1570] & ~1) | pi);
            if (pi != 0)
                QXDebugLog("GetCtrlInfoFunc: Controller is PI Supported, %d\n", 1);
            else
                QXDebugLog("GetCtrlInfoFunc: Controller is not PI Supported, %d\n", 0);
        }
        record[1508] = 0x10;
        record[1516] |= 0x07;
    } else {
        record[1507] = 0x01;
    }
    record[1501] |= 0x02;

    if (volumes) {
        record[1512] = record[1513] = 7;
        // Defaults, replaced below by the limits of IOC page 6 when the firmware supports
        // integrated RAID.
        wr16(record, 1888, driveCounts(2, 8));
        wr16(record, 1890, driveCounts(2, 2));
        wr16(record, 1894, driveCounts(3, 8));
        wr16(record, 1924, 1);
        if (integratedRaidCapable(ctrl)) {
            const uint8_t* p6 = ioc6.get();
            wr16(record, 1888, driveCounts(p6[12], p6[8]));
            wr16(record, 1890, driveCounts(p6[13], p6[9]));
            wr16(record, 1894, driveCounts(p6[14], p6[10]));
            wr16(record, 1904, driveCounts(p6[14], p6[10]));
            wr16(record, 1924, p6[20]);
            uint8_t is = GetStripeSizeCode(rd32(p6, 28));
            uint8_t ime = GetStripeSizeCode(rd32(p6, 32));
            // Both bytes take the code of the first map; the code of the second goes to the log
            // alone.
            record[1512] = record[1513] = is;
            QXDebugLog("GetCtrlInfoFunc: SupportedStripeSizeMapRAID0 = 0x%x, SupportedStripeSizeMapRAID1E = 0x%x\n",
                       rd32(p6, 28), rd32(p6, 32));
            QXDebugLog("GetCtrlInfoFunc: codedStripeIS = 0x%x, codedStripeIME = 0x%x\n", is, ime);
        }
        // Has to follow the replacement above, as it takes the maximum out of the packed value:
        // 0x82 gives 8.
        record[1340] = static_cast<uint8_t>(rd16(record, 1888) >> 4);
        record[1341] = 1;
        record[1342] = 2;
    }
    record[1929] = record[1343];
    record[1506] |= 0x40;

    PageBuffer mfg7(64);
    if (!mfg7.ok()) {
        QXDebugLog("GetCtrlInfoFunc: Memory alloc pMnfPage7 failed");
        return QX_ERR_MEMORY_ALLOC_FAILED;
    }
    rval = mfg7.read(ctrlId, kPageManufacturing, 0, 7, 0, qxcore::kIr3CtrlInfoMfgPage7);
    if (rval != QX_SUCCESS) {
        QXDebugLog("GetCtrlInfoFunc: Error getting Man page 7 0x%x", rval);
    } else {
        uint32_t entries = mfg7.get()[32];
        // Entries are 28 bytes from offset 36, so the 64-byte buffer holds one, and a longer page
        // raises size(). A single receptacle number from 1 to 8 is enough to set the flag.
        for (uint32_t i = 0; i < entries && 36 + 28 * (i + 1) <= mfg7.size(); ++i) {
            uint8_t id = mfg7.get()[36 + 28 * i + 21];
            if (id >= 1 && id <= 8)
                record[1506] |= 0x20;
            else
                QXDebugLog(
                    "GetCtrlInfoFunc: Error Invalid ReceptacleID 0x%x for Ph 0x%x in Man Page 7 must be between "
                    "(1..%x)",
                    id, i, 8);
        }
    }
    QXDebugLog("GetCtrlInfoFunc: Exit \n");
    return QX_SUCCESS;
}

// Builds the full record in a work buffer and copies as much as the caller has room for, so a
// short buffer gets the beginning. The copy is made on failure too, with the fields filled up to
// that point.
uint32_t GetCtrlInfo(QxLibCmdParam* packet) {
    uint8_t* out = static_cast<uint8_t*>(packetData(packet));
    if (out == nullptr) return QX_ERR_INCORRECT_DATA_POINTER;
    std::memset(out, 0, packet->dataSize);
    std::unique_ptr<uint8_t[]> work(new (std::nothrow) uint8_t[kCtrlInfoSize]());
    if (!work) {
        QXDebugLog("GetCtrlInfo: Memory alloc failed\n");
        return QX_ERR_MEMORY_ALLOC_FAILED;
    }
    uint32_t rval = GetCtrlInfoFunc(packet->ctrlId, work.get());
    std::memcpy(out, work.get(), packet->dataSize < kCtrlInfoSize ? packet->dataSize : kCtrlInfoSize);
    return rval;
}

}  // namespace qxir3
