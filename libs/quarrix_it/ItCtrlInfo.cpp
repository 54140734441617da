// The controller information record and the controller properties of an IT adapter, built from
// its IOC facts, configuration pages, flash headers and device cache.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "libs/quarrix_it/ItCtrl.h"
#include "libs/quarrix_it/ItDeviceCache.h"
#include "libs/quarrix_it/ItLog.h"
#include "libs/quarrix_it/ItPages.h"
#include "libs/quarrix_it/ItPsoc.h"
#include "libs/quarrix_it/ItState.h"
#include "libs/quarrix_it/ItUpload.h"
#include "qxcore/QxBiosVersion.h"
#include "qxcore/QxConnectors.h"
#include "qxcore/QxPageNeeds.h"

namespace qxit {

namespace {

// Page buffers are released with std::free, so a Page needs this deleter; the default one would
// call delete on them.
struct FreeDeleter {
    void operator()(void* p) const { std::free(p); }
};
using Page = std::unique_ptr<uint8_t, FreeDeleter>;

// Page types as ReadPage takes them. The kExt values are the second selector and go only with
// kPageTypeExtended; the plain types pass 0 there.
const uint8_t kPageIoc = 1;
const uint8_t kPageIoUnit = 0;
const uint8_t kPageManufacturing = 9;
const uint8_t kExtSasIoUnit = 0x10;
const uint8_t kExtMfgExtended = 0x1A;
const uint8_t kExtSecurity = 0x1F;
// Receptacle ids count from 1, so 0 is as invalid as 9.
const uint32_t kMaxReceptacle = 8;

// Device-id sets of the secure-boot and package-stamp bits.
const uint16_t kDeviceSetA[] = {0x00E6, 0x00E7};
// Set A lies wholly inside this set, so a device of set A gets the bits of both.
const uint16_t kDeviceSetB[] = {0x00E4, 0x00E5, 0x00E6, 0x00E7};

// N is deduced from the array, so a set can grow without a length to keep in step.
template <size_t N>
bool inSet(const uint16_t (&set)[N], uint32_t id) {
    for (uint16_t v : set)
        if (v == id) return true;
    return false;
}

// Chip-revision groups: device ids from first, count ids, and the revision texts.
struct ChipGroup {
    // A group covers first up to first + count - 1. The revision id indexes the texts directly,
    // and a null entry means the revision has no name of its own.
    uint16_t first;
    uint16_t count;
    const char* revisions[4];
};
// The ranges must not overlap: GetChipName doesn't stop at the first match, so a later group would
// win.
const ChipGroup kChipGroups[] = {
    {0x0090, 6, {"A0", "B0", "C0", nullptr}},
    {0x00A0, 10, {"A0", "A1", "B0", "C0"}},
    {0x00C0, 3, {"A0", "A0", "B0", "C0"}},
    {0x00E4, 4, {"A0", nullptr, nullptr, nullptr}},
};

// Writes the bit both ways, so the result doesn't depend on what the record held before.
void setBit(uint8_t* record, size_t at, uint8_t mask, bool on) {
    if (on)
        record[at] |= mask;
    else
        record[at] &= static_cast<uint8_t>(~mask);
}

// One page into a fresh buffer of at least size bytes; *length receives the page's length. A page
// shorter than need bytes fails the read.
uint32_t readPage(uint32_t ctrlId, uint8_t type, uint8_t ext, uint8_t number, uint32_t address, uint8_t action,
                  uint32_t size, Page* page, uint32_t* length = nullptr, uint32_t need = 0) {
    // Starts as null because a null pointer after the call is how an allocation failure is told
    // from a failed read; it outranks the status that ReadPage returned.
    uint8_t* raw = nullptr;
    uint32_t held = 0;
    uint32_t rval = ReadPage(ctrlId, type, ext, number, address, action, &raw, size, &held, need);
    // This frees whatever the Page held before, so pointers into an earlier page die with each new
    // read. The buffer is handed over even when the read failed.
    page->reset(raw);
    if (length != nullptr) *length = held;
    return raw == nullptr ? QX_ERR_MEMORY_ALLOC_FAILED : rval;
}

// Appends at the current count, so a component that couldn't be read leaves no gap. With one entry
// present, the next starts at 184 + 72 = 256 and its version at 264. A ninth component is dropped
// silently. The limits of 7 and 31 characters leave a terminating zero in each field, which relies
// on the record having been cleared.
void addComponent(uint8_t* record, const char* name, const char* version) {
    uint32_t count = rd32(record, kImageComponentCount);
    if (count >= kMaxImageComponents) return;
    uint8_t* entry = record + kImageComponents + kImageComponentSize * count;
    std::memcpy(entry, name, strnlen(name, 7));
    std::memcpy(entry + 8, version, strnlen(version, 31));
    wr32(record, kImageComponentCount, count + 1);
}

// Boards with a PSoC beside the controller chip, by PCI device id.
const uint16_t kPsocDeviceIds[] = {0x00E1, 0x00E5, 0x00E7};

// Does nothing on boards outside the list. The version is asked of the device while psocReadDone
// is 0 and afterwards comes from the slot's copy, so repeated information requests don't repeat
// the exchange.
void addPsocComponent(QX_IT_CTRL_S* ctrl, uint8_t* record) {
    bool board = false;
    for (uint16_t id : kPsocDeviceIds) board = board || ctrl->pciDeviceId == id;
    if (!board) return;
    uint32_t rval = 0;
    if (ctrl->psocReadDone == 0) {
        rval = psocReadVersion(ctrl->ctrlId, ctrl->psocVersion);
        ctrl->psocReadDone = 1;
    }
    if (rval != QX_SUCCESS) {
        QXLOG_AS("GetCtrlInfoFunc", kLogError, "psocReadVersion failed rval1 0x%x", rval);
        return;
    }
    const uint8_t* v = ctrl->psocVersion;
    // Eight byte values of up to three digits give at most 24 characters, which fits both this
    // buffer and the version field of a component.
    char text[40];
    std::snprintf(text, sizeof(text), "%d%d%d%d%d%d%d%d", v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7]);
    addComponent(record, "PSOC", text);
}

// Unit 1 is converted from Fahrenheit: 212 becomes 100, and 20 would be negative and becomes 0. A
// converted value stops at 254, so it can't be mistaken for the 255 that GetCtrlInfoFunc stores
// when there is no reading. With another unit the low byte is taken unchanged.
uint8_t temperature(uint16_t value, uint8_t unit) {
    if (unit != 1) return static_cast<uint8_t>(value);
    double c = (static_cast<double>(value) - 32.0) / 1.8;
    if (c < 0) return 0;
    if (c > 254) return 254;
    return static_cast<uint8_t>(c);
}

// Spin-up drive count and delay of IO unit page 11 into the properties record.
uint32_t spinUp(uint32_t ctrlId, uint8_t* count, uint8_t* delay) {
    // The outputs are written only on success, so after a failure the callers still have the zeros
    // they started with.
    Page page;
    uint32_t length = 0;
    uint32_t rval =
        readPage(ctrlId, kPageIoUnit, 0, 11, 0, kActionReadCurrent, 48, &page, &length, qxcore::kItSpinUpIoUnitPage11);
    if (rval != QX_SUCCESS) return rval;
    *count = page.get()[8];
    *delay = page.get()[9];
    return QX_SUCCESS;
}

// The defaults of an IT adapter's properties, as the record and its embedded copy hold them.
void propertyDefaults(uint8_t* prop) {
    // Offsets are relative to the property block: GetCtrlProp passes its whole record,
    // GetCtrlInfoFunc passes record + 1536, where byte 19 becomes record byte 1555. Only these six
    // bytes are written, so the caller clears the rest.
    prop[19] = 1;
    prop[20] = 1;
    prop[29] = 1;
    prop[32] = 1;
    prop[33] = 0x20;
    prop[34] = 0;
}

}  // namespace

// Writes exactly two characters and no terminator, so callers must copy or print by length. An
// unknown device or revision still succeeds, with a name starting with X.
uint32_t GetChipName(uint16_t deviceId, uint8_t revisionId, char* text) {
    QXLOG(kLogTrace, "Entry ");
    const char* found = nullptr;
    // The revision is checked against 4 before it indexes the texts. Device 0x00A3 with revision 1
    // gives "A1"; device 0x00E5 with revision 1 meets a null entry and falls back to "X1".
    for (const ChipGroup& g : kChipGroups)
        if (deviceId >= g.first && deviceId < g.first + g.count && revisionId < 4) found = g.revisions[revisionId];
    char chip[8];
    if (found != nullptr)
        std::snprintf(chip, sizeof(chip), "%s", found);
    else
        std::snprintf(chip, sizeof(chip), "X%x", revisionId);
    text[0] = chip[0];
    text[1] = chip[1];
    return QX_SUCCESS;
}

// The record must have room for kCtrlInfoSize bytes. IOC page 0 and manufacturing pages 0 and 5
// are required, and a failure there ends the build with the fields filled so far left in place.
// The other sources are optional: a failure is skipped, usually with a log line, and their fields
// keep their defaults. The exception is an allocation failure for IO unit page 11, which is
// returned.
uint32_t GetCtrlInfoFunc(uint32_t ctrlId, uint8_t* record) {
    QX_IT_CTRL_S* ctrl = GetCtrl(ctrlId);
    if (ctrl == nullptr) {
        QXLOG(kLogError, "pCtrl is NULL");
        return QX_ERR_INVALID_CTRL;
    }
    std::memset(record, 0, kCtrlInfoSize);
    // One buffer serves nearly all reads below, each freeing the page before it. Anything needed
    // later has to be copied out before the next readPage.
    Page page;
    uint32_t length = 0;

    uint32_t rval =
        readPage(ctrlId, kPageIoc, 0, 0, 0, kActionReadCurrent, 28, &page, &length, qxcore::kItCtrlInfoIocPage0);
    if (!page) {
        QXLOG(kLogError, "Memory alloc pIOCPage0 failed");
        return QX_ERR_MEMORY_ALLOC_FAILED;
    }
    if (rval != QX_SUCCESS) {
        QXLOG(kLogError, "GetIOCPage0 failed rval 0x%x", rval);
        return rval;
    }
    // Kept in a local because the page is replaced soon, while the device sets are tested against
    // this id both here and near the end.
    const uint16_t deviceId = rd16(page.get(), 14);
    wr16(record, 0, rd16(page.get(), 12));
    wr16(record, 2, deviceId);
    wr16(record, 4, rd16(page.get(), 24));
    wr16(record, 6, rd16(page.get(), 26));
    // Not terminated, hence the copy by length and the %.2s in the log.
    char chip[2];
    if (GetChipName(deviceId, page.get()[16], chip) == QX_SUCCESS) {
        std::memcpy(record + 10, chip, 2);
        QXLOG(kLogInfo, "pCtrlInfo->pci.chipRevision %.2s", chip);
    }
    setBit(record, 2121, 0x10, inSet(kDeviceSetA, deviceId));

    record[32] |= 0x02;
    record[39] = 1;
    record[104] = 0x7A;
    record[106] = 3;
    record[1959] |= 0x10;

    rval = readPage(ctrlId, kPageManufacturing, 0, 9, 0, kActionReadCurrent, 356, &page, &length,
                    qxcore::kItCtrlInfoMfgPage9);
    if (rval == QX_SUCCESS)
        setBit(record, 2120, 0x10, (rd16(page.get(), 14) & 0x10) != 0);
    else
        QXLOG(kLogError, "GetManufacturingPage9 failed rval 0x%x", rval);

    QXLOG(kLogInfo, "m_portCount: %d", ctrl->m_portCount);
    record[111] = ctrl->m_portCount;
    // Two thresholds, not a range: 12 ports set only the first flag, 24 ports set both.
    setBit(record, 1506, 0x04, ctrl->m_portCount > 8);
    setBit(record, 2027, 0x04, ctrl->m_portCount > 16);
    record[2123] |= 0x04;
    for (uint32_t p = 0; p < ctrl->m_portCount && p < 24; ++p) {
        // The first eight addresses sit at 112 to 175 and the rest continue at 1696, so port 9
        // goes to 1704. The cap of 24 ends the second block at 1824.
        size_t at = p < 8 ? 112 + 8 * p : 1696 + 8 * (p - 8);
        uint64_t address = ctrl->attachedSasAddress[p];
        // The address is stored low word first.
        wr32(record, at, static_cast<uint32_t>(address));
        wr32(record, at + 4, static_cast<uint32_t>(address >> 32));
    }

    rval = readPage(ctrlId, kPageManufacturing, 0, 0, 0, kActionReadCurrent, 76, &page, &length,
                    qxcore::kItCtrlInfoMfgPage0);
    if (rval != QX_SUCCESS) {
        QXLOG(kLogError, "GetManufacturingPage0 failed rval 0x%x", rval);
        return rval;
    }
    // The second field ends at page byte 76, the full size asked for above.
    std::memcpy(record + 1344, page.get() + 28, 16);
    std::memcpy(record + 1424, page.get() + 60, 16);
    // The slot gets the name from the record, after it has been filled from the page.
    std::memcpy(ctrl->productName, record + 1344, sizeof(ctrl->productName));

    rval = readPage(ctrlId, kPageManufacturing, 0, 5, 0, kActionReadCurrent, 32, &page, &length,
                    qxcore::kItCtrlInfoMfgPage5);
    if (rval != QX_SUCCESS) {
        QXLOG(kLogError, "GetManufacturingPage5 failed rval 0x%x", rval);
        return rval;
    }
    const uint32_t low = rd32(page.get(), 16);
    const uint32_t high = rd32(page.get(), 20);
    // The serial number from page 0 wins; only when its whole 32-byte field is zero does the
    // address from page 5 stand in. The high word is printed first, so high 0x5000abcd and low
    // 0x00000123 give "5000abcd00000123". The local has 17 bytes for the terminator, of which 16
    // are copied.
    bool serialEmpty = true;
    for (size_t i = 1424; i < 1456; ++i) serialEmpty = serialEmpty && record[i] == 0;
    if (serialEmpty) {
        char text[17];
        std::snprintf(text, sizeof(text), "%.8x%.8x", high, low);
        std::memcpy(record + 1424, text, 16);
    }
    wr32(record, 40, low);
    wr32(record, 44, high);

    record[1456] = 0x20;
    // These are the facts held in the slot; no request is sent for them here. The pointer stays
    // valid across the page reads below.
    const uint8_t* facts = ctrl->m_iocFactsReply;
    wr16(record, 1464, rd16(facts, 24));
    wr16(record, 1466, facts[20]);
    wr32(record, 1468, rd16(facts, 36));
    const PdCounts counts = CountPds(ctrl);
    wr16(record, 1478, static_cast<uint16_t>(counts.devices));
    wr16(record, 1480, static_cast<uint16_t>(counts.disks));

    char version[32] = {0};
    rval = GetFirmwareVersion(ctrlId, version);
    if (rval == QX_SUCCESS) {
        addComponent(record, "APP ", version);
        // The numbers are parsed for the log only; the record gets the text. Parts that the text
        // lacks stay 0, so "7.1" logs as 7, 1, 0, 0.
        int v[4] = {0, 0, 0, 0};
        std::sscanf(version, "%d.%d.%d.%d", &v[0], &v[1], &v[2], &v[3]);
        QXLOG(kLogInfo, "fwVersionMajor 0x%x ", v[0]);
        QXLOG(kLogInfo, "fwVersionMinor 0x%x ", v[1]);
        QXLOG(kLogInfo, "fwVersionUnit 0x%x ", v[2]);
        QXLOG(kLogInfo, "fwVersionDev 0x%x ", v[3]);
    } else {
        QXLOG(kLogError, "Getfirmware version failed rval 0x%x", rval);
    }

    // The versions are cached in the slot, and a first word of 0 counts as not yet read, so such a
    // slot is asked again on each call. A failed query or three zero words add no BIOS component.
    bool romKnown = true;
    if (ctrl->optionRomVersion[0] == 0) {
        uint32_t rom[3] = {0, 0, 0};
        rval = GetBiosVersions(ctrlId, rom);
        if (rval != QX_SUCCESS) {
            QXLOG(kLogError, "Get BIOS version failed rval1 0x%x", rval);
            romKnown = false;
        } else {
            std::memcpy(ctrl->optionRomVersion, rom, sizeof(rom));
        }
    }
    if (romKnown &&
        (ctrl->optionRomVersion[0] != 0 || ctrl->optionRomVersion[1] != 0 || ctrl->optionRomVersion[2] != 0)) {
        char text[40];
        qxcore::BiosVersionText(ctrl->optionRomVersion[0], ctrl->optionRomVersion[1], ctrl->optionRomVersion[2], text,
                                sizeof(text));
        addComponent(record, "BIOS", text);
    }

    // Bounded by the array size because the text may fill the array with no terminator.
    std::memcpy(record + 1600, ctrl->packageVersion, strnlen(ctrl->packageVersion, sizeof(ctrl->packageVersion)));

    rval =
        readPage(ctrlId, kPageIoUnit, 0, 0, 0, kActionReadCurrent, 20, &page, &length, qxcore::kItCtrlInfoIoUnitPage0);
    if (rval == QX_SUCCESS) {
        // Equal versions are shown once. When the words at 12 and 16 differ, the text is the first
        // followed by (D), then the second followed by (P). Each strncat limit leaves one byte for
        // the terminator.
        char nvdata[48];
        char persistent[16];
        FormatVersion(rd32(page.get(), 12), nvdata, sizeof(nvdata));
        if (rd32(page.get(), 16) != rd32(page.get(), 12)) {
            FormatVersion(rd32(page.get(), 16), persistent, sizeof(persistent));
            std::strncat(nvdata, " (D) ", sizeof(nvdata) - std::strlen(nvdata) - 1);
            std::strncat(nvdata, persistent, sizeof(nvdata) - std::strlen(nvdata) - 1);
            std::strncat(nvdata, " (P)", sizeof(nvdata) - std::strlen(nvdata) - 1);
        }
        addComponent(record, "NVDATA", nvdata);
    } else {
        QXLOG(kLogError, "IO Unite Page 0 failed rval 0x%x", rval);
    }

    addPsocComponent(ctrl, record);

    // 255 stands for no reading until page 7 supplies one; the bits 0x04 and 0x08 of byte 1457
    // tell which of the two values are real.
    record[1993] = 255;
    record[1994] = 255;
    setBit(record, 1457, 0x0C, false);
    rval =
        readPage(ctrlId, kPageIoUnit, 0, 7, 0, kActionReadCurrent, 40, &page, &length, qxcore::kItCtrlInfoIoUnitPage7);
    if (rval == QX_SUCCESS) {
        const uint8_t* p = page.get();
        record[107] = p[7];
        // Each reading has its unit byte two bytes after it, and a unit of 0 means there is no
        // reading. A value of 212 with unit 1 is stored as 100.
        if (p[18] != 0) {
            record[1457] |= 0x04;
            record[1993] = temperature(rd16(p, 16), p[18]);
        }
        if (p[22] != 0) {
            record[1457] |= 0x08;
            record[1994] = temperature(rd16(p, 20), p[22]);
        }
        QXLOG(kLogInfo, "IOCTemperature = 0x%x Board Temperature = 0x%x", rd16(p, 16), rd16(p, 20));
    } else {
        QXLOG(kLogError, "Get IOUnitPage7 failed rval 0x%x", rval);
    }

    rval = readPage(ctrlId, kPageIoUnit, 0, 12, 0, kActionReadCurrent, 12, &page, &length,
                    qxcore::kItCtrlInfoIoUnitPage12);
    if (rval == QX_SUCCESS) {
        // Bits 1 and 2 are one two-bit field: 2 and 4 have a bit each in the result, 0 and 6 set
        // neither. Flags 0x0B therefore give 0x01 | 0x04 | 0x08 = 0x0D.
        const uint32_t flags = rd32(page.get(), 8);
        record[2382] = page.get()[5];
        uint8_t secure = 0;
        if ((flags & 6) == 2) secure |= 0x01;
        if ((flags & 6) == 4) secure |= 0x02;
        if ((flags & 1) != 0) secure |= 0x04;
        if ((flags & 8) != 0) secure |= 0x08;
        record[2383] = secure;
    } else {
        QXLOG(kLogError, "GetIoUnitPage12 failed rval 0x%x", rval);
    }

    // With no buffer and a length of 0, the upload is used only to learn the size. It is stored in
    // megabytes: 0x1000000 becomes 16.
    uint32_t flashSize = 0;
    if (UploadImage(ctrlId, kImageFlash, nullptr, 0, 0, &flashSize) == QX_SUCCESS) {
        wr16(record, 1490, static_cast<uint16_t>(flashSize >> 20));
        QXLOG(kLogInfo, "Upload Image for flashSize=0x%x, bytesRead=0x%x", flashSize >> 20, flashSize);
    }

    rval = readPage(ctrlId, kPageTypeExtended, kExtSasIoUnit, 1, 0, kActionReadCurrent, 32, &page, &length,
                    qxcore::kItCtrlInfoSasIoUnitPage1);
    if (rval == QX_SUCCESS) {
        // Bits 9 and 10 of the word choose the two low bits of byte 1520. 0 sets both, 1 or 3
        // leaves only 0x01, and 2 leaves only 0x02; a word of 0x0400 is the last case.
        uint32_t m = (rd16(page.get(), 8) >> 9) & 3;
        if (m == 0) {
            record[1520] |= 0x03;
        } else if ((m & 1) != 0) {
            record[1520] = static_cast<uint8_t>((record[1520] | 0x01) & ~0x02);
        } else {
            record[1520] = static_cast<uint8_t>((record[1520] | 0x02) & ~0x01);
        }
    } else {
        QXLOG(kLogError, "GetSasIOUnitPage1 failed rval 0x%x", rval);
    }

    // Applied after the page reads so that these values have the last word. The masks 0x68 and
    // 0x10 leave the two low bits of byte 1520, just set from SAS IO unit page 1, untouched.
    if (IsCtrlIT(ctrlId)) {
        uint8_t* embedded = record + 1536;
        embedded[8] = embedded[10] = embedded[11] = embedded[17] = 0;
        propertyDefaults(embedded);
        wr16(record, 1926, 0);
        record[1520] &= static_cast<uint8_t>(~0x68);
    }
    record[1528] |= 0x01;
    record[1507] |= 0x01;
    record[1501] |= 0x02;
    record[1506] |= 0x40;
    record[1520] &= static_cast<uint8_t>(~0x10);

    rval = readPage(ctrlId, kPageManufacturing, 0, 7, 0, kActionReadCurrent, 64, &page, &length,
                    qxcore::kItCtrlInfoMfgPage7);
    if (rval == QX_SUCCESS) {
        // The count is worked out from the page and the bytes actually held. One valid receptacle
        // is enough to set the bit; an invalid entry is logged and passed over, without failing
        // the command.
        const uint32_t entries = qxcore::ConnectorEntryCount(page.get(), length);
        for (uint32_t i = 0; i < entries; ++i) {
            const uint8_t id = qxcore::ConnectorReceptacle(page.get(), i);
            if (id >= 1 && id <= kMaxReceptacle)
                record[1506] |= 0x20;
            else
                QXLOG(kLogInfo, "Error Invalid ReceptacleID 0x%x for Ph 0x%x in Man Page 7 must be between (1..%x)", id,
                      i, kMaxReceptacle);
        }
    } else {
        QXLOG(kLogInfo, "Error getting Man page 7 0x%x", rval);
    }

    const uint32_t capabilities = rd32(facts, 28);
    setBit(record, 2123, 0x40, (capabilities & (1u << 22)) != 0);

    // The security page is read only when this page exists and has bit 0x04 set.
    rval = readPage(ctrlId, kPageTypeExtended, kExtMfgExtended, 49, 0, kActionReadCurrent, 16, &page, &length,
                    qxcore::kItCtrlInfoMfgExtPage49);
    if (rval == QX_SUCCESS && (rd16(page.get(), 8) & 0x04) != 0) {
        QXLOG(kLogInfo, "Security Protocol: SPDM");
        Page security;
        uint32_t status =
            readPage(ctrlId, kPageTypeExtended, kExtSecurity, 0, 0x10000000, kActionReadNvram, 4264, &security);
        // Here the status of the read is itself the answer: its low 14 bits are compared and the
        // page's bytes aren't used, so 0x800F counts as 0x0F.
        uint32_t masked = status & 0x3FFF;
        if (masked == 0x0F || masked == 0x08) record[2381] |= 0x02;
    }
    QXLOG(kLogInfo,
          "pCtrl->m_iocFactsReply.IOCCapabilities 0x%x,  pCtrlInfo->adapterOperationExt.adapterOperations5."
          "supportPlatformSec %d pCtrlInfo->adapterStatus2.certificateProvision %d",
          capabilities, (record[2123] >> 6) & 1, (record[2381] >> 1) & 1);

    // Set B checks package stamps; IOCExceptions bit 11 tells a mismatch.
    if (inSet(kDeviceSetB, deviceId)) {
        record[2124] |= 0x04;
        setBit(record, 2381, 0x04, (rd16(facts, 10) & (1u << 11)) != 0);
    }

    // A delay of 0 would divide by zero and is stored as 0. Otherwise a count of 2 with a delay of
    // 12 gives 2 * 60 / 12 = 10.
    uint8_t count = 0;
    uint8_t delay = 0;
    rval = spinUp(ctrlId, &count, &delay);
    if (rval == QX_ERR_MEMORY_ALLOC_FAILED) {
        QXLOG(kLogError, "[pIOUnitPage11] Memory alloc failed");
        return rval;
    }
    if (rval == QX_SUCCESS)
        record[1992] = delay == 0 ? 0 : static_cast<uint8_t>(count * 60 / delay);
    else
        QXLOG(kLogError, "GetIoUnitPage11 failed rval 0x%x", rval);
    QXLOG(kLogTrace, "Exit ");
    return QX_SUCCESS;
}

// The packet and its pointer are checked before the size, and nothing is written until both hold.
// Only the first kCtrlPropSize bytes of the caller's buffer are then touched.
uint32_t GetCtrlProp(QxLibCmdParam* packet) {
    if (packet == nullptr || packet->pData == 0) {
        QXLOG(kLogError, "[plcp] or [pData] NULL");
        return QX_ERR_INCORRECT_DATA_POINTER;
    }
    if (packet->dataSize < kCtrlPropSize) {
        QXLOG(kLogError, "dataSize (0x%x) < VX_CTLR_PROP (0x%x)", packet->dataSize, kCtrlPropSize);
        return QX_ERR_INCORRECT_DATA_SIZE;
    }
    uint8_t* prop = static_cast<uint8_t*>(packetData(packet));
    std::memset(prop, 0, kCtrlPropSize);
    propertyDefaults(prop);
    // Unlike GetCtrlInfoFunc, this returns any failure of page 11. The defaults are already in
    // place by then, and bytes 14 and 15 stay 0.
    uint32_t rval = spinUp(packet->ctrlId, &prop[14], &prop[15]);
    if (rval == QX_ERR_MEMORY_ALLOC_FAILED) QXLOG(kLogError, "[pIOUnitPage11] Memory alloc failed");
    if (rval != QX_SUCCESS) QXLOG(kLogError, "GetIoUnitPage11 failed rval 0x%x", rval);
    return rval;
}

}  // namespace qxit
