// Automatic configuration: every usable unconfigured drive grouped into new arrays by size,
// media, interface, security and protection information, each array filled by one new LD.
#include <array>
#include <cstring>
#include <set>
#include <vector>

#include "firmware/CtrlInfo.h"
#include "firmware/DcmdOpcodes.h"
#include "log/DebugLog.h"
#include "mfi/AutoConfig.h"
#include "mfi/MfiCommand.h"
#include "mfi/RmDataMfi.h"
#include "model/Adapter.h"
#include "model/PhysicalDevice.h"
#include "model/RaidLevelTable.h"
#include "model/RaidManager.h"

namespace {

// Drive-table states.
const uint8_t kFree = 0, kTaken = 24, kUnusable = 0xFF;
const uint8_t kMediaSsd = 1;
// Firmware drive states as getFwState reports them. The first admits a drive to the planning, the
// second is also what an array entry is given for a drive being configured.
const uint16_t kStateUnconfiguredGood = 0, kStateOnline = 24;
// The drive table holds device ids 0 to 255, a pass picks at most 32 drives.
const size_t kTableSize = 256;
const size_t kMaxPicked = 32;
// Put in place of a picked id that addToArray leaves out. Table ids end at 255, so it cannot be
// mistaken for one.
const uint16_t kDropped = 0xFFFF;
// Byte offsets into the raw controller information, read by the planner's constructor.
const uint32_t kInfoFdeOnly = 1568, kInfoPowerPolicy = 1576;

// What the planner knows of one device id. The default state is unusable, so an id that fillTable
// did not meet is not available to an array.
struct DriveEntry {
    uint8_t state = kUnusable;
    uint64_t size = 0;
};

// The encryption and protection settings decided by an array's first drive. They are kept by array
// position until addLds passes them to an LD.
struct ArrayChoice {
    uint8_t fde = 0;
    uint8_t pi = 0;
};

// A drive's answers that the grouping reads once.
struct DriveFacts {
    uint16_t id = 0;
    uint64_t size = 0;
    uint8_t media = 0, iface = 0;
    bool fde = false, pi = false, foreign = false;
};

// Reads the facts in one go. Encryption and protection count only when the query succeeded and the
// value is not zero, so a drive that cannot answer is grouped with the plain ones.
DriveFacts factsOf(PhysicalDevice* pd) {
    DriveFacts f;
    uint16_t fde = 0, pi = 0;
    uint8_t foreign = 0;
    pd->getDeviceId(&f.id);
    pd->getCoercedSize(&f.size);
    pd->getPhyDeviceType(&f.media);
    pd->getDeviceInterface(&f.iface);
    f.fde = pd->getPDfdeState(&fde) == 0 && fde != 0;
    f.pi = pd->getPDPIType(&pi) == 0 && pi != 0;
    // A drive whose foreign state cannot be read is treated as foreign: never used.
    f.foreign = pd->doesPdContainFrnCfg(&foreign) != 0 || foreign != 0;
    return f;
}

// Asks the adapter a yes/no question, where a failed query counts as no. The queries are not const
// members, hence the cast.
bool flag(const Adapter* a, int32_t (Adapter::*query)(uint8_t*)) {
    uint8_t v = 0;
    return (const_cast<Adapter*>(a)->*query)(&v) == 0 && v != 0;
}

// The adapter's default setting, or the given fallback when the query fails, whatever the query
// left in the variable.
uint8_t defaultOf(Adapter* a, int32_t (Adapter::*query)(uint8_t*), uint8_t otherwise) {
    uint8_t v = otherwise;
    return (a->*query)(&v) == 0 ? v : otherwise;
}

// The planner of one createAutoConfig call.
class AutoPlanner {
public:
    // The planner keeps references to the source, the controller information and the record bytes,
    // so all three must outlive it. The bytes must already be sized and zeroed, because the
    // header's counts are where the planning starts.
    AutoPlanner(RmDataMfi& source, Adapter* adapter, const VX_CTRL_INFO& info, ArrayLayout layout,
                std::vector<uint8_t>& bytes)
        : source(source), adapter(adapter), info(info), layout(layout), bytes(bytes) {
        const uint8_t* raw = reinterpret_cast<const uint8_t*>(&info);
        fdeOnly = (raw[kInfoFdeOnly] & 0x08) != 0;
        powerPolicy = raw[kInfoPowerPolicy];
        raid5 = ctrlInfoBit(info, kCtrlInfo_raidLevel5);
        raid6 = ctrlInfoBit(info, kCtrlInfo_raidLevel6);
        hddSsdMix = flag(adapter, &Adapter::isAllowHDDSSDMix);
        hddIfaceMix = flag(adapter, &Adapter::isAllowMixInLd);
        ssdIfaceMix = flag(adapter, &Adapter::isAllowSSDMixInLd);
    }

    // Taken afresh from the vector at each call. The arrayCount and logDrvCount in it are the
    // planner's own progress counters, not just output.
    VX_CONFIG_HEADER& header() { return *reinterpret_cast<VX_CONFIG_HEADER*>(bytes.data()); }

    // Must run before formArrays, which sees only the drives and states collected here.
    void fillTable(ArrayList<PhysicalDevice*>* pds) {
        for (uint16_t i = 0; pds != nullptr && i < pds->getCount(); ++i) {
            PhysicalDevice* pd = pds->get(i);
            uint16_t id = 0, encl = 0, state = 0xFFFF;
            // An id of 256 or more would index past the table, so such a drive takes no part in
            // the planning.
            if (pd == nullptr || pd->getDeviceId(&id) != 0 || id >= kTableSize) continue;
            pd->getEnclDeviceId(&encl);
            pd->getFwState(&state);
            DriveEntry& e = table[id];
            // An element that reports itself as its own enclosure is kept out, whatever state it
            // gives.
            if (encl == id)
                e.state = kUnusable;
            else
                e.state = state == kStateUnconfiguredGood ? kFree : state == kStateOnline ? kTaken : kUnusable;
            pd->getCoercedSize(&e.size);
            drives.push_back(pd);
        }
    }

    // Forms arrays in passes over the drives. The first free drive of a pass sets the terms, later
    // ones join if they match, and those that do not match wait for another pass. Mode 0 and modes
    // above 1 accept an array of one drive; mode 1 needs at least two.
    void formArrays(uint8_t mode, uint8_t secure, uint8_t piRequest) {
        bool leftOver = true;
        while (leftOver && header().arrayCount < info.maxArrays) {
            leftOver = false;
            std::vector<uint16_t> picked;
            std::vector<DriveFacts> pickedFacts;
            ArrayChoice choice;
            for (PhysicalDevice* pd : drives) {
                DriveFacts f = factsOf(pd);
                if (f.foreign || f.id >= kTableSize || table[f.id].state != kFree) continue;
                // A picked drive stays free in the table until addToArray takes it, so a drive
                // listed twice is caught here.
                if (isPicked(picked, f.id)) continue;
                if (picked.empty()) {
                    choice.pi = f.pi ? piRequest : 0;
                    // With the controller's bit set, encryption is chosen only for a request of 1
                    // on a capable drive. Without it, a request of 1 falls to 0 on a drive that
                    // lacks the ability, and other request values pass through unchanged.
                    if (fdeOnly)
                        choice.fde = secure == 1 && f.fde ? 1 : 0;
                    else
                        choice.fde = secure == 1 && !f.fde ? 0 : secure;
                    picked.push_back(f.id);
                    pickedFacts.push_back(f);
                } else if (joins(f, pickedFacts, choice, secure, piRequest, &leftOver)) {
                    picked.push_back(f.id);
                    pickedFacts.push_back(f);
                } else {
                    leftOver = true;
                }
                if (picked.size() >= info.maxArmsPerVd || picked.size() >= kMaxPicked) break;
                // Without RAID 5 and 6, two drives make a complete mirror, so the pass ends and
                // another is asked for. Five equal drives give two pairs, then one single drive,
                // which mode 1 sets aside and mode 2 turns into an array of its own.
                if (mode != 0 && picked.size() == 2 && !raid5 && !raid6) {
                    leftOver = true;
                    break;
                }
            }
            bool progress = false;
            if ((mode != 0 && picked.size() >= 2) || (mode != 1 && !picked.empty())) {
                bool differ = false;
                if (addToArray(picked, &differ) != 0) {
                    // Stored under the position addToArray has just written. The count may only
                    // rise afterwards, since addToArray and freeArrayRef both use it to tell
                    // finished arrays from the next one.
                    choices[header().arrayCount] = choice;
                    ++header().arrayCount;
                    progress = true;
                }
            } else if (mode == 1 && picked.size() == 1) {
                // A lone drive cannot form an array in mode 1. Taking it out of the table lets the
                // next pass begin with a different drive instead of picking this one again.
                table[picked[0]].state = kUnusable;
                progress = true;
            }
            // A pass that changed nothing would repeat itself.
            if (!progress) break;
        }
    }

    // The LDs, one per array position; returns how many were added.
    int addLds(uint8_t mode, uint8_t existingVds) {
        int added = 0;
        // The limit is what the controller allows less the VDs it already has. Both operands
        // become int, so a negative result simply ends the loop.
        for (uint16_t p = 0; p < header().arrayCount && added < info.maxLds - existingVds; ++p) {
            ConfigArray a = readConfigArray(bytes.data(), layout, p);
            uint8_t power = powerPolicy;
            // One drive that is missing, unreadable or not an SSD is enough to keep the
            // controller's power policy, and so is an empty array.
            bool allSsd = a.numDrives != 0;
            for (uint32_t k = 0; k < a.numDrives && k < kMaxArrayDrives; ++k) {
                PhysicalDevice* pd = source.getPd(a.pd[k].deviceId);
                uint8_t media = 0;
                if (pd == nullptr || pd->getPhyDeviceType(&media) != 0 || media != kMediaSsd) allSsd = false;
            }
            if (allSsd) power = 0xFE;
            // The next LD lies on the array at the record's LD count, which stays behind p once a
            // position got no LD.
            uint8_t level = 0;
            uint64_t raid0Size = 0, redundantSize = 0;
            int32_t target = nextLdParams(header().logDrvCount, &level, &raid0Size, &redundantSize);
            if (target < 0) continue;
            // An array without capacity ends the work: the LD count would not move, and the next
            // position would meet the same array.
            if (raid0Size == 0) break;
            if (mode == 1 && level == 0) continue;
            // Mode 0 gives every LD level 0 and the full RAID 0 size. The other modes use the
            // redundant size unless the level came out as 0, as it does for a single drive.
            bool redundant = mode != 0 && level != 0;
            addLogicalDrive(static_cast<uint8_t>(target), mode == 0 ? 0 : level,
                            defaultOf(adapter, &Adapter::getDefaultStrpSz, 7), cachePolicy(),
                            redundant ? redundantSize : raid0Size, choices[p].fde, power, choices[p].pi);
            ++added;
        }
        return added;
    }

private:
    static bool isPicked(const std::vector<uint16_t>& picked, uint16_t id) {
        for (uint16_t p : picked)
            if (p == id) return true;
        return false;
    }

    bool ifaceMixAllowed(uint8_t media) const { return media == kMediaSsd ? ssdIfaceMix : hddIfaceMix; }

    // Whether a drive joins the array begun by picked[0]; a drive of the same media as a picked
    // one but of another interface, where neither media may mix interfaces, joins and marks the
    // left-over.
    bool joins(const DriveFacts& f, const std::vector<DriveFacts>& picked, const ArrayChoice& choice, uint8_t secure,
               uint8_t piRequest, bool* leftOver) {
        // The first drive is the yardstick for size, so a drive of another size is left for a
        // later pass to begin an array with.
        const DriveFacts& first = picked.front();
        if (f.size != first.size) return false;
        bool mixMark = false;
        // Four cases follow from the mixing flags. Without HDD/SSD mixing, media must match the
        // first drive, and the interface too unless that media may mix. With it, only the media
        // that may not mix interfaces is held to the first drive's interface. If both may mix,
        // nothing is checked here.
        if (!hddSsdMix) {
            if (f.media != first.media) return false;
            if (f.iface != first.iface && !ifaceMixAllowed(f.media)) return false;
        } else if (ssdIfaceMix && !hddIfaceMix) {
            if (f.media != kMediaSsd && f.iface != first.iface) return false;
        } else if (hddIfaceMix && !ssdIfaceMix) {
            if (f.media == kMediaSsd && f.iface != first.iface) return false;
        } else if (!hddIfaceMix && !ssdIfaceMix) {
            for (const DriveFacts& p : picked)
                if (p.media == f.media && p.iface != f.iface) mixMark = true;
        }
        if (choice.fde == 1 && !f.fde) return false;
        // When encryption is requested, a capable drive stays out of an array that began without
        // it, so that it can start an encrypted one. The protection checks below separate drives
        // in the same way.
        if (secure == 1 && choice.fde != 1 && f.fde) return false;
        if (choice.pi != 0 && !f.pi) return false;
        if (piRequest != 0 && choice.pi == 0 && f.pi) return false;
        if (mixMark) *leftOver = true;
        return true;
    }

    // A reference used neither by the controller's arrays nor by this record's.
    uint16_t freeArrayRef(const CfgRecord* current) {
        // Yields the lowest free number: with 0, 1 and 3 in use, the result is 2.
        std::set<uint16_t> used;
        for (uint32_t i = 0; current != nullptr && i < current->arrayCount(); ++i)
            used.insert(current->array(i).arrayRef);
        // Arrays planned earlier in this run exist only in the record, so the controller's
        // configuration alone would offer their references again.
        for (uint32_t i = 0; i < header().arrayCount; ++i)
            used.insert(readConfigArray(bytes.data(), layout, i).arrayRef);
        uint16_t ref = 0;
        while (used.count(ref) != 0) ++ref;
        return ref;
    }

    // Puts the picked drives into the next array record; the number added (0: none, the record
    // entry zeroed and the drives free again).
    int addToArray(std::vector<uint16_t>& picked, bool* differ) {
        // The caller raises arrayCount only after a non-zero result, so a failed attempt leaves
        // the position open for reuse.
        CfgRecord* current = nullptr;
        if (source.getMfiData() == nullptr || source.getMfiData()->getVxCfgData(&current, 0) != 0) return 0;
        uint16_t position = header().arrayCount;
        if (position >= info.maxArrays) return 0;
        uint32_t total = static_cast<uint32_t>(picked.size());
        // Counts the drives of the arrays already planned on top of the picked ones.
        for (uint32_t i = 0; i < position; ++i) total += readConfigArray(bytes.data(), layout, i).numDrives;
        ConfigArray a;
        std::memset(&a, 0, sizeof(a));
        std::vector<uint16_t> marked;
        for (uint16_t& id : picked) {
            PhysicalDevice* pd = source.getPd(id);
            uint16_t state = 0xFFFF, seqNum = 0;
            // The total does not change inside the loop, so the limit drops either all picked
            // drives or none. With 60 planned, 8 picked and a limit of 64, the total of 68 leaves
            // the array empty.
            if (info.maxConfiguredPds < total) {
                id = kDropped;
                continue;
            }
            // The firmware state is asked for again, since the table holds what fillTable saw. One
            // drive that fails gives up the whole array, and the drives already marked are freed.
            if (pd == nullptr || pd->getFwState(&state) != 0 || state != kStateUnconfiguredGood ||
                table[id].state != kFree || pd->getSeqNum(&seqNum) != 0) {
                for (uint16_t m : marked) table[m].state = kFree;
                return 0;
            }
            VX_ARRAY_PD& entry = a.pd[a.numDrives++];
            entry.deviceId = id;
            entry.seqNum = seqNum;
            entry.fwState = kStateOnline;
            // The array takes the size of its smallest drive: sizes 1000, 900 and 1000 give 900.
            if (a.numDrives == 1 || table[id].size < a.size) {
                if (a.numDrives != 1) *differ = true;
                a.size = table[id].size;
            } else if (table[id].size != a.size) {
                *differ = true;
            }
            table[id].state = kTaken;
            marked.push_back(id);
        }
        if (a.numDrives == 0) return 0;
        a.arrayRef = freeArrayRef(current);
        writeConfigArray(bytes.data(), layout, position, a);
        return a.numDrives;
    }

    // Level, sizes and target id of the LD for the array at position p; -1 without a target id.
    int32_t nextLdParams(uint16_t p, uint8_t* level, uint64_t* raid0Size, uint64_t* redundantSize) {
        // Two drives become RAID 1. More than two become RAID 6 if the controller has it,
        // otherwise RAID 5, otherwise RAID 0, and a single drive is RAID 0 as well. So four drives
        // on a controller with both get RAID 6.
        ConfigArray a = readConfigArray(bytes.data(), layout, p);
        uint32_t n = a.numDrives;
        *raid0Size = 0;
        *redundantSize = 0;
        RaidLevelTable::rule(kRaid0, RaidLevelTable::kConfigured).capacity(a.size, n, raid0Size);
        *level = n == 2 ? kRaid1 : n > 2 && raid6 ? kRaid6 : n > 2 && raid5 ? kRaid5 : kRaid0;
        if (*level != kRaid0)
            RaidLevelTable::rule(*level, RaidLevelTable::kConfigured).capacity(a.size, n, redundantSize);
        for (uint32_t t = 0; t < info.maxLds && t < 256; ++t) {
            uint8_t id = static_cast<uint8_t>(t);
            // Three sources can claim an id: the current configuration, the pinned list, and the
            // LDs added in this run, which the controller does not know of yet. The loop stops at
            // 256 because an id is one byte.
            if (source.isTargetIdAlreadyUsed(id, 0) || source.isTargetIdPinned(id) || targets.count(id) != 0) continue;
            return static_cast<int32_t>(t);
        }
        return -1;
    }

    uint8_t cachePolicy() {
        uint8_t read = defaultOf(adapter, &Adapter::getDefaultRdPolicy, 0);
        uint8_t write = defaultOf(adapter, &Adapter::getDefaultWrPolicy, 0);
        uint8_t badBbu = defaultOf(adapter, &Adapter::getDefaultWriteCacheBadBBU, 0);
        uint8_t readBits = read == 1 || read == 2 ? 0x04 : 0;
        uint8_t writeBits = 0;
        // Write policy 1 is honoured only with a battery present or with the bad-battery default
        // set. Read 1, write 1 and that default set give 0x04 | 0x11 = 0x15; without battery and
        // default, only 0x04 remains.
        if (write == 1 && (ctrlInfoBit(info, kCtrlInfo_batteryHwPresent) || badBbu))
            writeBits = badBbu ? 0x11 : 0x01;
        else if (write == 2)
            writeBits = 0x02;
        return static_cast<uint8_t>((readBits & 0x0C) | (writeBits & 0x13));
    }

    // The LD record at position logDrvCount, on the array at the same position.
    void addLogicalDrive(uint8_t target, uint8_t level, uint8_t strip, uint8_t cache, uint64_t size, uint8_t encryption,
                         uint8_t power, uint8_t pi) {
        // The same index selects the source array and the slot of the new LD.
        uint16_t j = header().logDrvCount;
        ConfigArray a = readConfigArray(bytes.data(), layout, j);
        uint32_t n = a.numDrives;
        VX_LD_CONFIG ld;
        std::memset(&ld, 0, sizeof(ld));
        ld.params.prl = level;
        ld.params.srl = 0;
        ld.params.rlq = level == kRaid5 || level == kRaid6 ? 3 : 0;
        ld.params.numDrivesPerSpan = static_cast<uint8_t>(n);
        ld.params.state = 3;
        ld.params.stripeSize = strip;
        ld.params.spanDepth = 1;
        ld.params.encryptionType = encryption;
        ld.params.piEnabled = pi;
        ld.properties.accessPolicy = 0;
        ld.properties.defaultCachePolicy = cache;
        ld.properties.currentCachePolicy = cache;
        ld.properties.diskCachePolicy = 2;
        ld.properties.noBgi = 0;
        ld.properties.powerPolicy = power;
        ld.properties.targetId = target;
        ld.properties.seqNum = 0;
        // A level or drive count without a rule keeps the size; a mirror here is of two drives.
        uint64_t perDrive = size;
        // Turns the LD's size into the share of each drive. RAID 5 of 3000 blocks on four drives
        // needs 1000 on each.
        RaidLevelTable::rule(level, RaidLevelTable::kConfigured).perDrive(size, n, &perDrive);
        // The strip setting is a power of two in blocks, so 7 means 128. The mask keeps the shift
        // within the width of the type.
        uint64_t stripBlocks = uint64_t(1) << (strip & 31);
        ld.span[0].arrayRef = a.arrayRef;
        ld.span[0].startBlock = 0;
        // Rounded down to whole strips: 1000 blocks with strips of 128 become 896.
        ld.span[0].numBlocks = perDrive / stripBlocks * stripBlocks;
        // The LD area begins behind the arrays counted so far, so every array must be formed
        // before the first LD is written. A later array would shift the offset and overlap the
        // LDs.
        std::memcpy(bytes.data() + configLdOffset(layout, header().arrayCount, j), &ld, sizeof(ld));
        ++header().logDrvCount;
        // Reserves the id for the rest of this run, as nextLdParams checks this set.
        targets.insert(target);
    }

    RmDataMfi& source;
    Adapter* adapter;
    const VX_CTRL_INFO& info;
    ArrayLayout layout;
    std::vector<uint8_t>& bytes;
    // Indexed by device id.
    std::array<DriveEntry, kTableSize> table;
    // Indexed by array position in the record.
    std::array<ArrayChoice, 256> choices;
    std::vector<PhysicalDevice*> drives;
    std::set<uint8_t> targets;
    bool fdeOnly = false, raid5 = false, raid6 = false;
    bool hddSsdMix = false, hddIfaceMix = false, ssdIfaceMix = false;
    uint8_t powerPolicy = 0;
};

}  // namespace

// Plans in memory only; nothing is configured until commitAutoConfig sends the record. Failed
// controller reads come back as the status cut to one byte, other refusals as -1.
int32_t RmDataMfi::createAutoConfig(void* plan, uint8_t mode, uint8_t secure, uint8_t piRequest) {
    debugLog(3, "Entering RmDataMfi::createAutoConfig mode=%d", mode);
    AutoConfigRecord* record = static_cast<AutoConfigRecord*>(plan);
    RaidManager* model = RaidManager::getInstance(controller);
    Adapter* own = nullptr;
    if (record == nullptr || mfi == nullptr || model == nullptr || model->getAdapter(&own) != 0 || own == nullptr)
        return -1;
    VX_CTRL_INFO info;
    int32_t status = readCtrlInfo(controller, &info);
    if (status != 0) return static_cast<uint8_t>(status);
    uint8_t vds = 0;
    // An unreadable VD count is taken as zero, so the LD limit is then the controller's full
    // maximum.
    if (getVdCount(&vds) != 0) vds = 0;
    if (holdPdList() != 0) return -1;
    ArrayLayout layout = mfi->arrayLayout();
    // Room for every array and LD the controller allows, and no more is ever written.
    // The LDs are laid after the arrays, so the LD area begins after the last possible array.
    record->bytes.assign(configRecordSize(layout, info.maxArrays, info.maxLds, 0), 0);
    VX_CONFIG_HEADER* head = reinterpret_cast<VX_CONFIG_HEADER*>(record->bytes.data());
    head->arraySize = static_cast<uint16_t>(arrayRecordSize(layout));
    AutoPlanner planner(*this, own, info, layout, record->bytes);
    // The order matters: the table feeds the arrays, and the finished arrays fix where the LDs go.
    planner.fillTable(pdListPtr_);
    planner.formArrays(mode, secure, piRequest);
    // No LD could be added beside the existing VDs.
    if (info.maxLds <= vds) return -1;
    // The LD records follow the arrays formed; the record has room for the controller's maximum.
    int added = planner.addLds(mode, vds);
    // Reads the start of the current configuration, of which only the header's array record size
    // is used.
    DcmdMbox mbox;
    mbox.b[0] = layout == ArrayLayout::Extended ? 2 : 0;
    std::vector<uint8_t> current(kConfigFirstReadLength, 0);
    status = sendDcmd(controller, VX_DCMD_CFG_READ, mbox, current.data(), kConfigFirstReadLength);
    if (status != 0) return static_cast<uint8_t>(status);
    VX_CONFIG_HEADER reported;
    std::memcpy(&reported, current.data(), sizeof(reported));
    // The records were laid in the controller's layout; another reported size is refused.
    if (reported.arraySize != arrayRecordSize(layout)) return -1;
    head = reinterpret_cast<VX_CONFIG_HEADER*>(record->bytes.data());
    head->arraySize = reported.arraySize;
    head->logDrvSize = sizeof(VX_LD_CONFIG);
    head->sparesSize = sizeof(VX_SPARE);
    // The size now follows the real counts instead of the maximum. The LDs already lie directly
    // behind the formed arrays, so the resize below cuts only unused room, and since a shrinking
    // vector keeps its storage, head stays valid.
    head->size = configRecordSize(layout, head->arrayCount, head->logDrvCount, 0);
    record->bytes.resize(head->size);
    debugLog(3, "Exiting RmDataMfi::createAutoConfig arrays=%d lds=%d", head->arrayCount, head->logDrvCount);
    // Arrays without any LD count as failure, although the record stays filled.
    return added > 0 ? 0 : -1;
}

int32_t RmDataMfi::commitAutoConfig(void* buffer) {
    AutoConfigRecord* record = static_cast<AutoConfigRecord*>(buffer);
    if (record == nullptr || record->bytes.size() < sizeof(VX_CONFIG_HEADER)) return -1;
    // The length to send comes from the record's own header; one larger than the bytes held is
    // refused, since sending it would read past the buffer.
    uint32_t size = reinterpret_cast<VX_CONFIG_HEADER*>(record->bytes.data())->size;
    int32_t status = size <= record->bytes.size()
                         ? sendDcmd(controller, VX_DCMD_CFG_ADD, DcmdMbox(), record->bytes.data(), size)
                         : -1;
    // Swapping with an empty vector releases the memory, which clear would not promise. It happens
    // whether or not the command succeeded, so a second commit of the same plan returns -1 and a
    // retry needs a new createAutoConfig.
    std::vector<uint8_t>().swap(record->bytes);
    return status;
}
