// Records built from a controller's state, and the look-ups the handlers share.
#include "platform/simfw/Model.h"

#include "firmware/CtrlProps.h"
#include "platform/simfw/Clock.h"
#include "platform/simfw/ConfigRules.h"
#include "platform/simfw/DriveIo.h"
#include "platform/simfw/DriveOps.h"
#include "platform/simfw/ForeignModel.h"
#include "platform/simfw/Index.h"
#include "platform/simfw/SasFabric.h"

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <utility>
#include <vector>

namespace simfw {

ArrayLayout layoutOf(const json& ctrl) {
    const json& profile = memberOf(ctrl, "profile");
    return num(profile, "arrayLayout", 288) == 544 ? ArrayLayout::Extended : ArrayLayout::Standard;
}

namespace {

// The item of the list whose member has the value; Json is json or const json.
template <class Json>
Json* findIn(Json& ctrl, const char* list, const char* member, uint64_t value) {
    const json* found = simcore::findMember(ctrl, list);
    if (found == nullptr || !found->is_array()) return nullptr;
    for (Json& item : const_cast<Json&>(*found)) {
        uint64_t n;
        if (keyOf(item, member, &n) && n == value) return &item;
    }
    return nullptr;
}

const json& listOf(const json& ctrl, const char* list) {
    static const json empty = json::array();
    const json* found = simcore::findMember(ctrl, list);
    return found != nullptr && found->is_array() ? *found : empty;
}

bool isMissingEntry(const json& entry) {
    const json* missing = simcore::findMember(entry, "missing");
    return missing != nullptr && *missing == true;
}

// A member that does not carry its share of the data.
bool memberFailed(const json& ctrl, const json& entry) {
    if (isMissingEntry(entry)) return true;
    const json& c = ctrl;
    const json* d = findDrive(c, static_cast<uint32_t>(num(entry, "deviceId", 0xFFFF)));
    if (d == nullptr) return true;
    uint16_t s = driveFwState(*d);
    return s == kPdOffline || s == kPdFailed || s == kPdRebuild;
}

uint32_t tolerance(uint8_t prl, uint32_t drives) {
    switch (prl) {
        case 1:
        case 0x11:
            return drives > 0 ? drives - 1 : 0;
        case 5:
            return 1;
        case 6:
            return 2;
        default:
            return 0;
    }
}

uint8_t primaryLevel(const json& ld) {
    const json& raid = memberOf(ld, "raid");
    return static_cast<uint8_t>(num(raid, "primary"));
}

void putInquiry(_VX_PD_INFO* info, const DriveInfoReads& reads) {
    // Record bytes 12-19 vendor, 20-35 product, 36-39 revision, 40-59 serial: space padded.
    uint8_t* inq = info->inquiry;
    std::memset(inq + 8, ' ', 52);
    auto put = [&](size_t at, size_t size, const std::string& v) {
        std::memcpy(inq + at, v.data(), std::min(v.size(), size));
    };
    const std::string& vendor = reads.text(DriveInfoReads::kVendor);
    if (vendor.empty())
        std::memcpy(inq + 8, "SIM", 3);
    else
        put(8, 8, vendor);
    put(16, 16, reads.text(DriveInfoReads::kModel));
    put(32, 4, reads.text(DriveInfoReads::kFirmware));
    put(36, 20, reads.text(DriveInfoReads::kSerialNumber));
}

uint8_t interfaceCode(const std::string& name) {
    if (name == "SAS") return kPdIfSas;
    if (name == "SATA") return kPdIfSata;
    if (name == "NVMe") return kPdIfNvme;
    return 0;
}

// A look-up by key: from the controller's index while its reads are indexed, else by the walk.
template <class Json>
Json* lookUp(Json& ctrl, std::unordered_map<uint64_t, json*> CtrlIndex::*index, const char* list, const char* member,
             uint64_t key) {
    if (const CtrlIndex* x = indexOf(ctrl)) return indexed(x->*index, key);
    return findIn(ctrl, list, member, key);
}

// The rows of a span's array the LD's data lies on: all of them, but while a reconstruction adds
// drives to the first span, those it had before.
uint32_t spanRows(const json& ld, const json* array, bool firstSpan) {
    const uint32_t rows = array != nullptr ? static_cast<uint32_t>(listOf(*array, "drives").size()) : 0;
    const json& recon = memberOf(ld, "recon");
    if (!firstSpan || !recon.is_object() || !recon.contains("rows")) return rows;
    return static_cast<uint32_t>(std::min<uint64_t>(rows, num(recon, "rows")));
}

}  // namespace

bool inExposedLd(const json& ctrl, uint32_t deviceId) {
    const json* a = arrayOfDrive(ctrl, deviceId);
    if (a == nullptr) return false;
    uint64_t ref = num(*a, "ref", 0xFFFF);
    if (const CtrlIndex* x = indexOf(ctrl)) return x->exposedArrays.count(ref) != 0;
    for (const json& ld : listOf(ctrl, "logicalDrives"))
        if ((num(ld, "flashVd") & 0x04) != 0)
            for (const json& span : listOf(ld, "spans"))
                if (num(span, "array", 0xFFFF) == ref) return true;
    return false;
}

uint64_t dataDrives(uint8_t prl, uint32_t drives) {
    switch (prl) {
        case 1:
        case 0x11:
            return drives / 2 > 0 ? drives / 2 : 1;
        case 5:
            return drives > 1 ? drives - 1 : 0;
        case 6:
            return drives > 2 ? drives - 2 : 0;
        default:
            return drives;
    }
}

json* findDrive(json& ctrl, uint32_t deviceId) {
    return lookUp(ctrl, &CtrlIndex::drives, "drives", "deviceId", deviceId);
}
const json* findDrive(const json& ctrl, uint32_t deviceId) {
    return lookUp(ctrl, &CtrlIndex::drives, "drives", "deviceId", deviceId);
}
json* rowDrive(json& ctrl, const json& row) {
    return isMissingEntry(row) ? nullptr : findDrive(ctrl, static_cast<uint32_t>(num(row, "deviceId", 0xFFFF)));
}
const json* rowDrive(const json& ctrl, const json& row) {
    return isMissingEntry(row) ? nullptr : findDrive(ctrl, static_cast<uint32_t>(num(row, "deviceId", 0xFFFF)));
}
json* findEnclosure(json& ctrl, uint32_t deviceId) {
    return lookUp(ctrl, &CtrlIndex::enclosures, "enclosures", "deviceId", deviceId);
}
json* findArray(json& ctrl, uint32_t arrayRef) { return lookUp(ctrl, &CtrlIndex::arrays, "arrays", "ref", arrayRef); }
const json* findArray(const json& ctrl, uint32_t arrayRef) {
    return lookUp(ctrl, &CtrlIndex::arrays, "arrays", "ref", arrayRef);
}
json* findLd(json& ctrl, uint32_t targetId) {
    return lookUp(ctrl, &CtrlIndex::lds, "logicalDrives", "targetId", targetId);
}
json* findSpare(json& ctrl, uint32_t deviceId) {
    return lookUp(ctrl, &CtrlIndex::spares, "spares", "deviceId", deviceId);
}
const json* findSpare(const json& ctrl, uint32_t deviceId) {
    return lookUp(ctrl, &CtrlIndex::spares, "spares", "deviceId", deviceId);
}

const json* arrayOfDrive(const json& ctrl, uint32_t deviceId) {
    if (const CtrlIndex* x = indexOf(ctrl)) return indexed(x->memberArrays, deviceId);
    for (const json& a : listOf(ctrl, "arrays"))
        for (const json& e : listOf(a, "drives"))
            if (!isMissingEntry(e) && num(e, "deviceId", 0xFFFF) == deviceId) return &a;
    return nullptr;
}

uint16_t driveFwState(const json& drive) {
    uint16_t code = kPdUnconfiguredGood;
    const json* state = simcore::findMember(drive, "state");
    if (state != nullptr && state->is_string()) driveStateCode(state->get_ref<const std::string&>(), &code);
    return code;
}

namespace {

const uint64_t kMiB = 1ull << 20;

// A drive's bytes per block (512 unless its record says otherwise).
uint64_t blockBytes(const json& drive) {
    const uint64_t bytes = num(drive, "blockSize", 512);
    return bytes == 0 ? 512 : bytes;
}

// The unit a size per drive was coerced to, in blocks of `bytes`: the coarser of 1 GiB and 128 MiB
// it is a whole number of, else 1 MiB.
uint64_t coercedUnit(uint64_t blocks, uint64_t bytes) {
    for (uint64_t unit : {1024 * kMiB / bytes, 128 * kMiB / bytes})
        if (blocks != 0 && unit != 0 && blocks % unit == 0) return unit;
    return std::max<uint64_t>(1, kMiB / bytes);
}

// The unit the controller properties' byte 17 coerces free drives to, in blocks of `bytes`: 128 MiB
// for 1, 1 GiB for 2, none (one block) for 0.
uint64_t modeUnit(const json& ctrl, uint64_t bytes) {
    VX_CTLR_PROP prop;
    loadRecord(ctrl, "properties", &prop, sizeof(prop));
    const uint64_t unit = prop.coercionMode == 1 ? 128 * kMiB : prop.coercionMode == 2 ? 1024 * kMiB : 0;
    return std::max<uint64_t>(1, unit / bytes);
}

// A size beside an array of perDrive blocks per drive: the array's size unless it is larger by the
// unit or more.
uint64_t besideArray(uint64_t blocks, uint64_t perDrive, uint64_t unit) {
    return blocks / unit * unit <= perDrive ? perDrive : blocks;
}

// The row of the array that holds the drive, or null.
const json* memberEntry(const json& array, uint32_t deviceId) {
    for (const json& e : listOf(array, "drives"))
        if (!isMissingEntry(e) && num(e, "deviceId", 0xFFFF) == deviceId) return &e;
    return nullptr;
}

// The array that holds the drive as a present member, and the drive's row in it; null when none.
const json* arrayAndRowOf(const json& ctrl, uint32_t deviceId, const json** row) {
    if (const CtrlIndex* x = indexOf(ctrl)) {
        *row = indexed(x->memberRows, deviceId);
        return indexed(x->memberArrays, deviceId);
    }
    const json* a = arrayOfDrive(ctrl, deviceId);
    *row = a != nullptr ? memberEntry(*a, deviceId) : nullptr;
    return a;
}

}  // namespace

uint64_t coercedBlocks(const json& ctrl, const json& drive) {
    const uint32_t deviceId = static_cast<uint32_t>(num(drive, "deviceId", 0xFFFF));
    const uint64_t raw = num(drive, "sizeBlocks");
    const uint64_t bytes = blockBytes(drive);
    // A member keeps the size it joined with; a row of an older state without it, its array's size
    // per drive, or its own when larger by the unit that size was coerced to (a larger drive that
    // replaced one).
    const json* row = nullptr;
    if (const json* a = arrayAndRowOf(ctrl, deviceId, &row)) {
        if (row != nullptr && row->contains(kKeptBlocks)) return std::min(raw, num(*row, kKeptBlocks));
        const uint64_t perDrive = num(*a, "sizeBlocks");
        return std::min(raw, besideArray(raw, perDrive, coercedUnit(perDrive, bytes)));
    }
    // A spare keeps the size it was made with.
    const json* spare = findSpare(ctrl, deviceId);
    if (spare != nullptr && spare->contains(kKeptBlocks)) return std::min(raw, num(*spare, kKeptBlocks));
    const uint64_t unit = modeUnit(ctrl, bytes);
    return raw / unit * unit;
}

uint64_t joiningBlocks(const json& ctrl, uint64_t perDrive, const json& drive) {
    const uint64_t bytes = blockBytes(drive);
    return besideArray(coercedBlocks(ctrl, drive), perDrive,
                       std::max(modeUnit(ctrl, bytes), coercedUnit(perDrive, bytes)));
}

json memberRow(const json& ctrl, uint64_t perDrive, const json& drive) {
    return json{{"deviceId", num(drive, "deviceId", 0xFFFF)}, {kKeptBlocks, joiningBlocks(ctrl, perDrive, drive)}};
}

uint64_t heldSpareBlocks(const json& ctrl, const json& drive, const std::vector<uint64_t>& perDrives) {
    const uint64_t raw = num(drive, "sizeBlocks");
    uint64_t kept = coercedBlocks(ctrl, drive);
    for (uint64_t perDrive : perDrives)
        if (perDrive <= raw) kept = std::max(kept, joiningBlocks(ctrl, perDrive, drive));
    return kept;
}

const json* copybackArray(const json& ctrl, const json& drive) {
    const json* source = copybackSourceOf(ctrl, drive);
    if (source == nullptr) return nullptr;
    const uint32_t id = static_cast<uint32_t>(num(*source, "deviceId", 0xFFFF));
    const json* a = inExposedLd(ctrl, id) ? nullptr : arrayOfDrive(ctrl, id);
    if (a == nullptr) return nullptr;
    // No spare serves an array whose LDs have no redundancy: a configuration holding one would not
    // be taken back.
    const uint32_t rows = static_cast<uint32_t>(listOf(*a, "drives").size());
    for (const json& ld : listOf(ctrl, "logicalDrives"))
        for (const json& span : listOf(ld, "spans"))
            if (num(span, "array", 0xFFFF) == num(*a, "ref", 0xFFFF) && membersTolerated(primaryLevel(ld), rows) == 0)
                return nullptr;
    return a;
}

uint8_t driveTypeFlags(const json& ctrl, const json& drive) {
    uint32_t id = static_cast<uint32_t>(num(drive, "deviceId"));
    uint8_t flags = 0;
    if (arrayOfDrive(ctrl, id) != nullptr) flags |= kPdTypeVdMember;
    if (isForeignDrive(ctrl, id)) flags |= kPdTypeForeign;
    const json* spare = findSpare(ctrl, id);
    if (copybackArray(ctrl, drive) != nullptr)
        flags |= kPdTypeDedicatedSpare;
    else if (spare != nullptr)
        flags |= spare->contains("dedicatedTo") && !(*spare)["dedicatedTo"].empty() ? kPdTypeDedicatedSpare
                                                                                    : kPdTypeGlobalSpare;
    return flags;
}

uint32_t membersTolerated(uint8_t prl, uint32_t drives) { return tolerance(prl, drives); }

namespace {

// The state a span of `drives` rows at level prl is in with `failed` of them lacking their drive.
uint8_t stateOfRows(uint8_t prl, uint32_t drives, uint32_t failed) {
    if (failed > tolerance(prl, drives)) return kLdOffline;
    if (failed > 0) return prl == 6 && failed == 1 ? kLdPartiallyDegraded : kLdDegraded;
    return kLdOptimal;
}

}  // namespace

uint8_t ldState(const json& ctrl, const json& ld) {
    uint8_t prl = primaryLevel(ld);
    uint8_t worst = kLdOptimal;
    const json& c = ctrl;
    bool first = true;
    for (const json& span : listOf(ld, "spans")) {
        const json* a = findArray(c, static_cast<uint32_t>(num(span, "array", 0xFFFF)));
        if (a == nullptr) return kLdOffline;
        // The rows its data lies on: those a reconstruction adds count from its end.
        const uint32_t drives = spanRows(ld, a, first);
        first = false;
        uint32_t failed = 0;
        const json& rows = listOf(*a, "drives");
        for (uint32_t i = 0; i < drives; ++i)
            if (memberFailed(ctrl, rows[i])) ++failed;
        worst = std::min(worst, stateOfRows(prl, drives, failed));
        // Part of the data already lies on the rows a reconstruction adds, in its new layout over
        // every row: an added row that lacks its drive degrades the LD as that layout tolerates.
        uint32_t lost = failed;
        for (uint32_t i = drives; i < rows.size(); ++i)
            if (memberFailed(ctrl, rows[i])) ++lost;
        if (lost != failed) {
            const uint8_t level = static_cast<uint8_t>(num(memberOf(ld, "recon"), "newPrl", prl));
            worst = std::min(worst, stateOfRows(level, static_cast<uint32_t>(rows.size()), lost));
        }
    }
    return worst;
}

uint64_t ldSize(const json& ctrl, const json& ld) {
    uint64_t total = 0;
    const json& c = ctrl;
    bool first = true;
    for (const json& span : listOf(ld, "spans")) {
        const json* a = findArray(c, static_cast<uint32_t>(num(span, "array", 0xFFFF)));
        total += num(span, "blocks") * dataDrives(primaryLevel(ld), spanRows(ld, a, first));
        first = false;
    }
    return total;
}

namespace {

// The array a reconstruction of the LD changes (its first span's), or false.
bool reconstructedArray(const json& ld, uint64_t* arrayRef) {
    const json* recon = simcore::findMember(ld, "recon");
    if (recon == nullptr || !recon->is_object()) return false;
    const json& spans = listOf(ld, "spans");
    if (spans.empty()) return false;
    *arrayRef = num(spans[0], "array", 0xFFFF);
    return true;
}

}  // namespace

const json* reconstructionOn(const json& ctrl, uint64_t arrayRef) {
    for (const json& ld : listOf(ctrl, "logicalDrives")) {
        uint64_t ref;
        if (reconstructedArray(ld, &ref) && ref == arrayRef) return &ld;
    }
    return nullptr;
}

uint32_t dataRows(const json& ctrl, const json& array) {
    const json* changing = reconstructionOn(ctrl, num(array, "ref", 0xFFFF));
    return changing != nullptr ? spanRows(*changing, &array, true)
                               : static_cast<uint32_t>(listOf(array, "drives").size());
}

bool reconstructionNames(const json& ctrl, uint32_t deviceId) {
    for (const json& ld : listOf(ctrl, "logicalDrives")) {
        const json* recon = simcore::findMember(ld, "recon");
        if (recon == nullptr || !recon->is_object()) continue;
        for (const json& id : listOf(*recon, "drives")) {
            uint64_t n;
            if (simhost::readNumber(id, &n) && n == deviceId) return true;
        }
    }
    return false;
}

uint16_t pcieLinkStatus(const json& ctrl) {
    const json& pci = memberOf(ctrl, "pci");
    const uint64_t width = num(pci, "linkWidth");
    if (width == 0) return 0;
    return static_cast<uint16_t>(((width & 0x3F) << 4) | (num(pci, "linkRate") & 0x0F));
}

uint64_t sscBlocks(const json& ctrl) {
    uint64_t blocks = 0;
    for (const json& ld : listOf(ctrl, "logicalDrives"))
        if (num(ld, "sscdType") != 0) blocks += ldSize(ctrl, ld);
    return blocks;
}

namespace {

// The capability bits the profile names.
void putCapabilities(const json& profile, VX_CTRL_INFO& info) {
    if (profile.contains("capabilities") && profile["capabilities"].is_array())
        for (const json& name : profile["capabilities"]) {
            const CtrlInfoBit* bit = name.is_string() ? findCtrlInfoBit(name.get<std::string>().c_str()) : nullptr;
            if (bit != nullptr) setCtrlInfoBit(info, static_cast<CtrlInfoBitId>(bit - ctrlInfoBits), true);
        }
}

// A capability name that sets a bit of `bit`'s (the first row of each name whose mask meets its
// mask, in its byte), and the bits it sets there; made once per bit.
struct SharingRow {
    std::string_view name;
    uint8_t mask;
};

const std::vector<SharingRow>& rowsSharingBit(CtrlInfoBitId bit) {
    static std::vector<std::vector<SharingRow>> rows(ctrlInfoBitCount);
    static std::vector<bool> made(ctrlInfoBitCount, false);
    if (!made[bit]) {
        const CtrlInfoBit& row = ctrlInfoBits[bit];
        for (uint32_t i = 0; i < ctrlInfoBitCount; ++i) {
            const CtrlInfoBit& other = ctrlInfoBits[i];
            if (other.byte == row.byte && (other.mask & row.mask) != 0 && findCtrlInfoBit(other.name) == &other)
                rows[bit].push_back(SharingRow{other.name, other.mask});
        }
        made[bit] = true;
    }
    return rows[bit];
}

}  // namespace

bool profileCapability(const json& ctrl, CtrlInfoBitId bit) {
    const CtrlInfoBit& row = ctrlInfoBits[bit];
    constexpr size_t kPendingFrom = offsetof(VX_CTRL_INFO, pendingImageComponentCount);
    constexpr size_t kPendingTo = offsetof(VX_CTRL_INFO, pendingImageComponent) + sizeof(VX_IMAGE_COMPONENT) * 8;
    if (row.byte >= kPendingFrom && row.byte < kPendingTo) {
        VX_CTRL_INFO info;
        std::memset(&info, 0, sizeof(info));
        putCapabilities(memberOf(ctrl, "profile"), info);
        applyProfileInfo(ctrl, info);
        return ctrlInfoBit(info, bit);
    }
    // The bits of the record's byte the bit lies in, as the record is built: the capabilities
    // named, then the profile's raw bytes over them.
    uint8_t value = 0;
    const json& profile = memberOf(ctrl, "profile");
    if (profile.contains("capabilities") && profile["capabilities"].is_array()) {
        const std::vector<SharingRow>& sharing = rowsSharingBit(bit);
        for (const json& name : profile["capabilities"]) {
            if (!name.is_string()) continue;
            const std::string_view text = name.get_ref<const std::string&>();
            for (const SharingRow& r : sharing)
                if (text == r.name) value = static_cast<uint8_t>(value | r.mask);
        }
    }
    const json& raw = memberOf(profileOf(ctrl), "infoBytes");
    if (raw.is_object())
        for (auto it = raw.begin(); it != raw.end(); ++it) {
            if (!it.value().is_string()) continue;
            const unsigned long offset = std::strtoul(it.key().c_str(), nullptr, 10);
            const std::string& hex = it.value().get_ref<const std::string&>();
            for (size_t i = 0; i + 1 < hex.size(); i += 2) {
                const size_t at = offset + i / 2;
                if (at >= sizeof(VX_CTRL_INFO)) break;
                if (at == row.byte) value = static_cast<uint8_t>(std::strtoul(hex.substr(i, 2).c_str(), nullptr, 16));
            }
        }
    return (value & row.mask) != 0;
}

VX_CTRL_INFO buildCtrlInfo(const json& ctrl) {
    VX_CTRL_INFO info;
    std::memset(&info, 0, sizeof(info));
    const json& pci = memberOf(ctrl, "pci");
    info.pciVendorId = static_cast<uint16_t>(num(pci, "vendorId"));
    info.pciDeviceId = static_cast<uint16_t>(num(pci, "deviceId"));
    info.pciSubVendorId = static_cast<uint16_t>(num(pci, "subVendorId"));
    info.pciSubDeviceId = static_cast<uint16_t>(num(pci, "subDeviceId"));
    const json& p = memberOf(ctrl, "profile");
    putText(info.productName, sizeof(info.productName), text(p, "productName"));
    putText(info.serialNo, sizeof(info.serialNo), text(p, "serialNumber"));
    putText(info.packageVersion, sizeof(info.packageVersion), text(p, "firmwarePackage"));
    info.memorySizeMB = static_cast<uint16_t>(num(p, "memorySizeMB"));
    // The SSD cache in use, in whole GB begun, unless the profile says otherwise.
    const uint64_t cacheGb = (sscBlocks(ctrl) + kBlocksPerGb - 1) / kBlocksPerGb;
    info.currentSscSize = static_cast<uint16_t>(std::min<uint64_t>(num(p, "currentSscSize", cacheGb), 0xFFFF));
    // The compatibility versions the firmware asks of the application and of itself (0: none).
    info.appUpdateNeeded = static_cast<uint16_t>(num(p, "forwardCompatibility"));
    info.fwUpdateNeeded = static_cast<uint16_t>(num(p, "backwardCompatibility"));
    const json& limits = memberOf(p, "limits");
    info.maxArmsPerVd = static_cast<uint8_t>(num(limits, "maxArmsPerVd", 32));
    info.maxSpansPerVd = static_cast<uint8_t>(num(limits, "maxSpansPerVd", 8));
    info.maxArrays = static_cast<uint8_t>(num(limits, "maxArrays", 128));
    info.maxLds = static_cast<uint8_t>(num(limits, "maxLds", 64));
    info.maxHANodes = static_cast<uint8_t>(num(limits, "maxHANodes"));
    info.maxLdsPerArray = static_cast<uint8_t>(num(limits, "maxLdsPerArray", 16));
    info.minStripSize = static_cast<uint8_t>(num(limits, "minStripSize", 1));
    info.maxStripSize = static_cast<uint8_t>(num(limits, "maxStripSize", 11));
    info.maxConfigurablePds = static_cast<uint16_t>(num(limits, "maxConfigurablePds", 240));
    uint32_t components = 0;
    if (p.contains("components") && p["components"].is_array())
        for (const json& comp : p["components"]) {
            if (components == kMaxImageComponents) break;
            putText(info.imageComponent[components].name, sizeof(info.imageComponent[0].name), text(comp, "name"),
                    false);
            putText(info.imageComponent[components].version, sizeof(info.imageComponent[0].version),
                    text(comp, "version"));
            ++components;
        }
    info.imageComponentCount = components;
    // The running image's checkword, which a flashed image must carry.
    const uint32_t checkword = static_cast<uint32_t>(num(p, "imageCheckword"));
    std::memcpy(reinterpret_cast<uint8_t*>(&info) + 176, &checkword, sizeof(checkword));
    putText(info.cpldVersion, sizeof(info.cpldVersion), text(p, "cpldVersion"));
    putCapabilities(p, info);
    // The extended layout is what the two bits report.
    bool ext = layoutOf(ctrl) == ArrayLayout::Extended;
    setCtrlInfoBit(info, kCtrlInfo_supportCtrlInfoExtended,
                   ext || ctrlInfoBit(info, kCtrlInfo_supportCtrlInfoExtended));
    setCtrlInfoBit(info, kCtrlInfo_supportArrayExt, ext);
    setCtrlInfoBit(info, kCtrlInfo_batteryHwPresent, ctrl.contains("battery") && ctrl["battery"].is_object());
    info.vdCount = static_cast<uint16_t>(listOf(ctrl, "logicalDrives").size());
    info.pdCount = static_cast<uint16_t>(listOf(ctrl, "drives").size());
    loadRecord(ctrl, "properties", info.properties, sizeof(info.properties));
    putDefaultSpanLimits(info);
    uint64_t clock;
    if (controllerClock(ctrl, &clock)) info.currentCtrlTime = static_cast<uint32_t>(clock);
    // A PCI Express link the controller reports: its rate code here, its width in the PCI
    // information (pcieLinkStatus).
    if (pcieLinkStatus(ctrl) != 0) {
        setCtrlInfoBit(info, kCtrlInfo_pcieLinkInfoValid, true);
        info.pcieLinkRate = static_cast<uint8_t>(num(pci, "linkRate"));
    }
    applyProfileInfo(ctrl, info);
    // A lock key held (by the controller or a key manager) shows as assigned.
    if (ctrl.contains("security") && ctrl["security"].is_object()) reinterpret_cast<uint8_t*>(&info)[1528] |= 0x02;
    // The maintenance mode set last.
    uint8_t& maintenance = reinterpret_cast<uint8_t*>(&info)[1529];
    maintenance = static_cast<uint8_t>((maintenance & ~0x18) | ((num(ctrl, "maintenanceMode") & 0x03) << 3));
    return info;
}

namespace {

// Whether the drives' ports show as a nibble (a controller of more than 8 phys) rather than a
// bitmap; kept in the index while it stands.
bool portsAsNibble(const json& ctrl) {
    CtrlIndex* x = indexOf(ctrl);
    if (x != nullptr && x->portsAsNibble >= 0) return x->portsAsNibble != 0;
    bool nibble = false;
    for (const json& c : memberOf(profileOf(ctrl), "capabilities"))
        if (c.is_string() && (c.get_ref<const std::string&>() == "supportMoreThan8Phys" ||
                              c.get_ref<const std::string&>() == "supportMoreThan16Phys"))
            nibble = true;
    if (x != nullptr) x->portsAsNibble = nibble ? 1 : 0;
    return nibble;
}

// The connector and port by which path 0 of a drive leaves the controller: those of the phy the
// drive is attached to, else of the first phy on its enclosure's connector (the enclosure's
// expander hangs there), else the enclosure's connector; false for a drive reached by none.
bool drivePort(const json& ctrl, const DriveInfoReads& drive, uint8_t* connector, uint8_t* port) {
    const json& phys = memberOf(profileOf(ctrl), "phys");
    const uint64_t address = drive.num(DriveInfoReads::kSasAddress);
    for (const json& phy : phys)
        if (address != 0 && num(phy, "sasAddress") == address) {
            *connector = static_cast<uint8_t>(num(phy, "connector"));
            *port = static_cast<uint8_t>(num(phy, "port"));
            return true;
        }
    const uint64_t enclosure = drive.num(DriveInfoReads::kEnclosure, 0xFFFF);
    for (const json& encl : listOf(ctrl, "enclosures")) {
        if (num(encl, "deviceId") != enclosure) continue;
        *connector = static_cast<uint8_t>(num(encl, "connector"));
        *port = *connector;
        for (const json& phy : phys)
            if (num(phy, "connector", 0xFF) == *connector && num(phy, "portValid", 1) != 0) {
                *port = static_cast<uint8_t>(num(phy, "port"));
                break;
            }
        return true;
    }
    return false;
}

}  // namespace

void buildPdInfo(const json& ctrl, const json& drive, _VX_PD_INFO* info) {
    std::memset(info, 0, sizeof(*info));
    using R = DriveInfoReads;
    const DriveInfoReads reads(drive);
    info->deviceId = static_cast<uint16_t>(reads.num(R::kDeviceId));
    info->seqNum = static_cast<uint16_t>(reads.num(R::kSeqNum));
    putInquiry(info, reads);
    info->fwState = driveFwState(drive);
    info->powerState = static_cast<uint8_t>(reads.num(R::kPowerState));
    info->driveTypeFlags = driveTypeFlags(ctrl, drive);
    uint8_t iface = interfaceCode(reads.text(R::kInterface));
    info->interfaceType = static_cast<uint8_t>(iface << 4);
    info->deviceInterfaceType = iface;
    // Speed codes: 4 is 12 Gb/s SAS, 3 the 6 Gb/s a SATA drive links at (behind an expander
    // too), 0x83 PCIe 16 GT/s.
    info->deviceSpeed = iface == kPdIfNvme ? 0x83 : iface == kPdIfSata ? 3 : 4;
    info->linkSpeed = info->deviceSpeed;
    info->mediaErrCount = static_cast<uint32_t>(reads.num(R::kMediaErrors));
    info->otherErrCount = static_cast<uint32_t>(reads.num(R::kOtherErrors));
    info->predFailCount = static_cast<uint32_t>(reads.num(R::kPredictiveFailures));
    info->pathCount = 1;
    info->connectorIndex[0] = 0;
    info->connectorIndex[1] = 0xFF;
    uint8_t connector = 0, port = 0;
    if (drivePort(ctrl, reads, &connector, &port)) {
        info->connectorIndex[0] = connector;
        info->connectedPortNumber[0] = port;
        // The ports of the paths: a bitmap on a controller of at most 8 phys, else a nibble each.
        if (portsAsNibble(ctrl))
            info->connectedPorts = static_cast<uint8_t>(port & 0x0F);
        else if (port < 8)
            info->connectedPorts = static_cast<uint8_t>(1u << port);
    }
    info->sasAddr[0] = reads.num(R::kSasAddress);
    uint64_t size = reads.num(R::kSizeBlocks);
    info->rawSize = size;
    info->nonCoercedSize = size;
    info->coercedSize = coercedBlocks(ctrl, drive);
    uint64_t encl = reads.num(R::kEnclosure, 0xFFFF);
    info->enclDeviceId = static_cast<uint16_t>(encl);
    info->enclIndex = encl == 0xFFFF ? 0xFF : 0;
    info->slotNumber = static_cast<uint8_t>(reads.num(R::kSlot));
    info->copybackPartnerId = 0xFFFF;
    info->enclPartnerDeviceId = 0xFFFF;
    info->mediaType = reads.text(R::kMedia) == "SSD" ? 1 : 0;
    info->temperature = static_cast<uint8_t>(reads.num(R::kTemperature, 0xFF));
    uint64_t block = reads.num(R::kBlockSize, 512);
    info->blockSize = static_cast<uint16_t>(block == 512 ? 0 : block);
    if (info->fwState == kPdUnconfiguredGood) info->operationFlags |= 0x04;  // may become a JBOD
    // A system drive and the drive of a JBOD LD report the EPD flag unless "epd" says otherwise.
    bool exposed = info->fwState == kPdSystem || inExposedLd(ctrl, info->deviceId);
    if (reads.num(R::kEpd, exposed ? 1 : 0) != 0) info->epdFlags |= 0x80;
    applyDriveOpFlags(ctrl, drive, info);
    applyDriveDetail(drive, reads, info);
}

void buildEnclosurePdInfo(const json& encl, _VX_PD_INFO* info) {
    std::memset(info, 0, sizeof(*info));
    info->deviceId = static_cast<uint16_t>(num(encl, "deviceId"));
    info->scsiDevType = kScsiDevEnclosure;
    putText(reinterpret_cast<char*>(info->inquiry + 8), 8, text(encl, "vendor"), false);
    putText(reinterpret_cast<char*>(info->inquiry + 16), 16, text(encl, "product"), false);
    info->enclDeviceId = info->deviceId;
    info->enclIndex = 0;
    info->slotNumber = 0xFF;
    info->enclPosition = static_cast<uint8_t>(num(encl, "position", 1));
    info->enclPartnerDeviceId = static_cast<uint16_t>(num(encl, "partner", 0xFFFF));
    info->copybackPartnerId = 0xFFFF;
    info->sasAddr[0] = num(encl, "sasAddress");
    info->pathCount = 1;
    info->connectorIndex[0] = static_cast<uint8_t>(num(encl, "connector", 0));
    info->connectorIndex[1] = 0xFF;
    info->temperature = 0xFF;
    // A second path ("sasAddress2" on connector "connector2"), the identity beyond vendor and
    // product, the bay count of a backplane ("bays") and the box number.
    putText(reinterpret_cast<char*>(info->inquiry + 32), 4, text(encl, "revision"), false);
    putText(reinterpret_cast<char*>(info->inquiry + 36), 20, text(encl, "vendorSpecific"), false);
    if (encl.contains("sasAddress2")) {
        info->pathCount = 2;
        info->sasAddr[1] = num(encl, "sasAddress2");
        info->connectorIndex[1] = static_cast<uint8_t>(num(encl, "connector2", 0xFF));
    }
    info->pathCount = static_cast<uint8_t>(num(encl, "pathCount", info->pathCount));
    info->connectedPortNumber[0] = info->connectorIndex[0];
    info->connectedPortNumber[1] = info->connectorIndex[1];
    info->connectedPorts =
        static_cast<uint8_t>((info->connectorIndex[0] & 0x0F) | ((info->connectorIndex[1] & 0x0F) << 4));
    uint64_t logicalId = num(encl, "logicalId", info->sasAddr[0]);
    for (size_t i = 0; i < 8; ++i) info->reserved216[i] = static_cast<uint8_t>(logicalId >> (56 - 8 * i));
    if (encl.contains("bays")) info->slotNumber = static_cast<uint8_t>(num(encl, "bays"));
    info->boxNumber = static_cast<uint8_t>(num(encl, "box"));
    // A backplane reports its name in place of the INQUIRY data.
    if (encl.contains("name")) {
        std::memset(info->inquiry, 0, sizeof(info->inquiry));
        putText(reinterpret_cast<char*>(info->inquiry), sizeof(info->inquiry), text(encl, "name"));
    }
}

namespace {

void makeLdConfig(const json& ctrl, const json& ld, VX_LD_CONFIG* cfg) {
    std::memset(cfg, 0, sizeof(*cfg));
    VX_LD_PROPERTIES& p = cfg->properties;
    p.targetId = static_cast<uint8_t>(num(ld, "targetId"));
    p.seqNum = static_cast<uint16_t>(num(ld, "seqNum"));
    putText(p.name, sizeof(p.name), simhost::getBytes(ld, "name"));
    p.defaultCachePolicy = static_cast<uint8_t>(num(ld, "cachePolicy"));
    p.currentCachePolicy = static_cast<uint8_t>(num(ld, "currentCachePolicy", p.defaultCachePolicy));
    p.accessPolicy = static_cast<uint8_t>(num(ld, "accessPolicy"));
    p.diskCachePolicy = static_cast<uint8_t>(num(ld, "diskCachePolicy"));
    p.noBgi = static_cast<uint8_t>(num(ld, "noBgi"));
    p.ldFlags = static_cast<uint8_t>(num(ld, "ldFlags"));
    p.powerPolicy = static_cast<uint8_t>(num(ld, "powerPolicy"));
    p.currentPowerSavings = p.powerPolicy;
    p.cacheBypass = static_cast<uint8_t>(num(ld, "cacheBypass"));
    VX_LD_PARAMETERS& q = cfg->params;
    const json& raid = memberOf(ld, "raid");
    q.prl = static_cast<uint8_t>(num(raid, "primary"));
    q.rlq = static_cast<uint8_t>(num(raid, "qualifier"));
    q.srl = static_cast<uint8_t>(num(raid, "secondary"));
    q.stripeSize = static_cast<uint8_t>(num(ld, "stripSize", 7));
    q.state = ldState(ctrl, ld);
    q.initState = static_cast<uint8_t>(num(ld, "initState"));
    q.isConsistent = static_cast<uint8_t>(num(ld, "consistent", 1));
    q.accessState = static_cast<uint8_t>(num(ld, "currentAccess", p.accessPolicy));
    q.accessPolicyStatus = static_cast<uint8_t>(num(ld, "accessPolicyStatus"));
    const json& bbm = memberOf(ld, "bbm");
    q.badBlockStatus = num(bbm, "corrected") + num(bbm, "uncorrected") != 0 ? 1 : 0;
    q.encryptionType = static_cast<uint8_t>(num(ld, "encryption"));
    q.sscdType = static_cast<uint8_t>(num(ld, "sscdType"));
    q.isSscd = static_cast<uint8_t>(num(ld, "snapshot") != 0);  // byte 45: a snapshot of the LD is enabled
    q.flashVd = static_cast<uint8_t>(num(ld, "flashVd"));
    q.piEnabled = static_cast<uint8_t>(num(ld, "piEnabled"));
    q.notReadyForOs = static_cast<uint8_t>(num(ld, "notReadyForOs"));
    uint32_t depth = 0;
    const json& c = ctrl;
    for (const json& span : listOf(ld, "spans")) {
        if (depth == kMaxLdSpans) break;
        VX_LD_SPAN& s = cfg->span[depth++];
        s.startBlock = num(span, "startBlock");
        s.numBlocks = num(span, "blocks");
        s.arrayRef = static_cast<uint16_t>(num(span, "array", 0xFFFF));
        const json* a = findArray(c, s.arrayRef);
        if (a != nullptr && depth == 1) q.numDrivesPerSpan = static_cast<uint8_t>(spanRows(ld, a, true));
    }
    q.spanDepth = static_cast<uint8_t>(depth);
}

}  // namespace

void buildLdConfig(const json& ctrl, const json& ld, VX_LD_CONFIG* cfg) {
    CtrlIndex* x = indexOf(ctrl);
    const json& lds = listOf(ctrl, "logicalDrives");
    // Kept by the LD's place in the controller's list while the index stands.
    if (x == nullptr || lds.empty() || &ld < &lds.front() || &ld > &lds.back()) {
        makeLdConfig(ctrl, ld, cfg);
        return;
    }
    const size_t at = static_cast<size_t>(&ld - &lds.front());
    const auto kept = x->ldConfigs.find(at);
    if (kept != x->ldConfigs.end()) {
        *cfg = kept->second;
        return;
    }
    makeLdConfig(ctrl, ld, cfg);
    x->ldConfigs.emplace(at, *cfg);
}

void buildLdInfo(const json& ctrl, const json& ld, VX_LD_INFO* info) {
    std::memset(info, 0, sizeof(*info));
    VX_LD_CONFIG cfg;
    buildLdConfig(ctrl, ld, &cfg);
    info->properties = cfg.properties;
    info->params = cfg.params;
    std::memcpy(info->span, cfg.span, sizeof(info->span));
    info->size = ldSize(ctrl, ld);
    const json& progress = memberOf(ld, "progress");
    info->progress.activeOps = static_cast<uint32_t>(num(progress, "activeOps"));
    info->progress.pausedOps = static_cast<uint32_t>(num(progress, "pausedOps"));
    info->progress.cc.progress = static_cast<uint16_t>(num(progress, "cc"));
    info->progress.bgi.progress = static_cast<uint16_t>(num(progress, "bgi"));
    info->progress.fgi.progress = static_cast<uint16_t>(num(progress, "fgi"));
    info->progress.recon.progress = static_cast<uint16_t>(num(progress, "recon"));
    info->progress.cc.elapsedSeconds = static_cast<uint16_t>(num(progress, "ccSeconds"));
    info->progress.bgi.elapsedSeconds = static_cast<uint16_t>(num(progress, "bgiSeconds"));
    info->progress.fgi.elapsedSeconds = static_cast<uint16_t>(num(progress, "fgiSeconds"));
    info->progress.recon.elapsedSeconds = static_cast<uint16_t>(num(progress, "reconSeconds"));
    info->ownerDeviceId = 0xFFFF;
    info->haFlags = 0x01;
    // The NAA identifier (type 6): the one the LD was given where it was made ("naaId"), else the
    // controller's SAS address under type 6, the creation time (big-endian seconds since 2000;
    // 0xFF in the top byte records none), the target id.
    const json& given = memberOf(ld, "naaId");
    if (given.is_string() && simhost::fromHex(given.get_ref<const std::string&>(), info->naaId, sizeof(info->naaId)))
        return;
    const uint64_t high = 0x6000000000000000ull | (controllerSasAddress(ctrl) & 0x0FFFFFFFFFFFFFFFull);
    const uint64_t created = num(ld, "createdAt", 0xFF000000u), target = num(ld, "targetId");
    for (int i = 0; i < 8; ++i) info->naaId[i] = static_cast<uint8_t>(high >> (56 - 8 * i));
    for (int i = 0; i < 4; ++i) {
        info->naaId[8 + i] = static_cast<uint8_t>(created >> (24 - 8 * i));
        info->naaId[12 + i] = static_cast<uint8_t>(target >> (24 - 8 * i));
    }
}

namespace {

VX_SPARE spareRecord(const json& ctrl, const json& s) {
    VX_SPARE out;
    std::memset(&out, 0, sizeof(out));
    out.deviceId = static_cast<uint16_t>(num(s, "deviceId"));
    const json* d = findDrive(ctrl, out.deviceId);
    out.seqNum = d != nullptr ? static_cast<uint16_t>(num(*d, "seqNum")) : 0;
    const json& to = listOf(s, "dedicatedTo");
    if (!to.empty()) out.spareType |= kSpareDedicated;
    if (s.contains("revertible") && s["revertible"] == true) out.spareType |= kSpareRevertible;
    if (s.contains("enclosureAffinity") && s["enclosureAffinity"] == true) out.spareType |= kSpareEnclAffinity;
    for (const json& ref : to) {
        if (out.arrayCount == kMaxSpareArrays) break;
        uint64_t n = 0;
        simhost::readNumber(ref, &n);
        out.arrayRef[out.arrayCount++] = static_cast<uint16_t>(n);
    }
    // A copyback's target serves the array it copies into; a spare keeps the arrays of its own role
    // behind it, for an add given the record back.
    const json* into = d != nullptr ? copybackArray(ctrl, *d) : nullptr;
    if (into != nullptr) {
        const VX_SPARE own = out;
        const uint16_t ref = static_cast<uint16_t>(num(*into, "ref"));
        out.spareType |= kSpareDedicated;
        out.arrayCount = 1;
        out.arrayRef[0] = ref;
        out.reserved5[0] = kSpareCopybackSpare;
        // Its own arrays after that one: all of them where they fit in the slots left; sixteen fit
        // only when the array it copies into is one of them, which the first slot then stands for.
        const uint16_t* end = own.arrayRef + own.arrayCount;
        const uint16_t* at = std::find(own.arrayRef, end, ref);
        const bool full = own.arrayCount == kMaxSpareArrays && at != end;
        uint32_t kept = 0;
        for (const uint16_t* r = own.arrayRef; r != end && kept + 1 < kMaxSpareArrays; ++r)
            if (!full || r != at) out.arrayRef[1 + kept++] = *r;
        out.reserved5[1] = static_cast<uint8_t>(full ? kMaxSpareArrays + (at - own.arrayRef) : kept);
    }
    return out;
}

// The spare records of the configuration: the spares, then the copyback targets that are none.
std::vector<VX_SPARE> spareRecords(const json& ctrl) {
    std::vector<VX_SPARE> records;
    for (const json& s : listOf(ctrl, "spares")) records.push_back(spareRecord(ctrl, s));
    for (const json& d : listOf(ctrl, "drives")) {
        const uint64_t id = num(d, "deviceId");
        if (copybackArray(ctrl, d) != nullptr && findSpare(ctrl, static_cast<uint32_t>(id)) == nullptr) {
            records.push_back(spareRecord(ctrl, json{{"deviceId", id}}));
            records.back().reserved5[0] = kSpareCopybackTarget;
        }
    }
    return records;
}

}  // namespace

SpareRole spareRole(const VX_SPARE& record) {
    SpareRole role;
    if (record.reserved5[0] == kSpareCopybackTarget) {
        role.spare = false;
        return role;
    }
    const uint32_t count = std::min<uint32_t>(record.arrayCount, kMaxSpareArrays);
    if (record.reserved5[0] != kSpareCopybackSpare) {
        role.dedicated = (record.spareType & kSpareDedicated) != 0;
        if (role.dedicated) role.arrays.assign(record.arrayRef, record.arrayRef + count);
        return role;
    }
    // A copyback's target that is a spare: its own arrays follow the one it copies into.
    const uint8_t own = record.reserved5[1];
    if (own < kMaxSpareArrays) {
        role.arrays.assign(record.arrayRef + 1, record.arrayRef + 1 + own);
    } else {
        role.arrays.assign(record.arrayRef + 1, record.arrayRef + kMaxSpareArrays);
        const size_t place = std::min<size_t>(own - kMaxSpareArrays, role.arrays.size());
        role.arrays.insert(role.arrays.begin() + static_cast<std::ptrdiff_t>(place), record.arrayRef[0]);
    }
    role.dedicated = !role.arrays.empty();
    return role;
}

std::vector<uint8_t> buildConfig(const json& ctrl) {
    ArrayLayout layout = layoutOf(ctrl);
    const json& arrays = listOf(ctrl, "arrays");
    const json& lds = listOf(ctrl, "logicalDrives");
    const std::vector<VX_SPARE> spares = spareRecords(ctrl);
    std::vector<uint8_t> r(configRecordSize(layout, static_cast<uint32_t>(arrays.size()),
                                            static_cast<uint32_t>(lds.size()), static_cast<uint32_t>(spares.size())));
    VX_CONFIG_HEADER h;
    std::memset(&h, 0, sizeof(h));
    h.size = static_cast<uint32_t>(r.size());
    h.arrayCount = static_cast<uint16_t>(arrays.size());
    h.arraySize = static_cast<uint16_t>(arrayRecordSize(layout));
    h.logDrvCount = static_cast<uint16_t>(lds.size());
    h.logDrvSize = sizeof(VX_LD_CONFIG);
    h.sparesCount = static_cast<uint16_t>(spares.size());
    h.sparesSize = sizeof(VX_SPARE);
    // Bytes 16-23: the capacity configured as SSD cache, in blocks.
    const uint64_t cacheBlocks = sscBlocks(ctrl);
    std::memcpy(h.reserved16, &cacheBlocks, sizeof(cacheBlocks));
    std::memcpy(r.data(), &h, sizeof(h));
    // The arrays reconstructions change, found in one pass over the LDs.
    std::vector<std::pair<uint64_t, const json*>> changing;
    for (const json& ld : lds) {
        uint64_t ref;
        if (reconstructedArray(ld, &ref)) changing.emplace_back(ref, &ld);
    }
    const json& c = ctrl;
    for (uint32_t i = 0; i < arrays.size(); ++i) {
        const json& a = arrays[i];
        ConfigArray out;
        std::memset(&out, 0, sizeof(out));
        out.size = num(a, "sizeBlocks");
        out.arrayRef = static_cast<uint16_t>(num(a, "ref"));
        // While a reconstruction adds drives the configuration is the layout it started from: the
        // rows the LD's data lies on.
        size_t shown = listOf(a, "drives").size();
        for (const auto& recon : changing)
            if (recon.first == out.arrayRef) {
                shown = spanRows(*recon.second, &a, true);
                break;
            }
        for (const json& e : listOf(a, "drives")) {
            if (out.numDrives == kMaxArrayDrives || out.numDrives == shown) break;
            VX_ARRAY_PD& pd = out.pd[out.numDrives++];
            const json* d = isMissingEntry(e) ? nullptr : findDrive(c, static_cast<uint32_t>(num(e, "deviceId")));
            pd.deviceId = d != nullptr ? static_cast<uint16_t>(num(*d, "deviceId")) : kMissingDeviceId;
            pd.seqNum = d != nullptr ? static_cast<uint16_t>(num(*d, "seqNum")) : 0;
            pd.fwState = d != nullptr ? driveFwState(*d) : static_cast<uint16_t>(kPdOffline);
        }
        writeConfigArray(r.data(), layout, i, out);
    }
    for (uint32_t j = 0; j < lds.size(); ++j) {
        VX_LD_CONFIG cfg;
        buildLdConfig(ctrl, lds[j], &cfg);
        std::memcpy(r.data() + configLdOffset(layout, h.arrayCount, j), &cfg, sizeof(cfg));
    }
    for (uint32_t m = 0; m < spares.size(); ++m)
        std::memcpy(r.data() + configSpareOffset(layout, h.arrayCount, h.logDrvCount, m), &spares[m],
                    sizeof(spares[m]));
    return r;
}

void loadRecord(const json& ctrl, const char* member, void* out, size_t size) {
    const json& p = memberOf(ctrl, "profile");
    if (!simhost::fromHex(textOf(p, member), out, size)) std::memset(out, 0, size);
}

void storeRecord(json& ctrl, const char* member, const void* record, size_t size) {
    ctrl["profile"][member] = simhost::toHex(record, size);
}

}  // namespace simfw
