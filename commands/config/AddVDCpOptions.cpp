// VD creation: the option members from the command, the user's drive lists and the drive spin-up.
#include <cstring>
#include <vector>

#include "command/CmdObject.h"
#include "command/KeyValueQuery.h"
#include "command/TokenIds.h"
#include "commands/config/AddVDCp.h"
#include "dispatch/RaidCpAccess.h"
#include "document/Resource.h"
#include "firmware/CtrlInfo.h"
#include "firmware/DcmdOpcodes.h"
#include "log/DebugLog.h"
#include "model/Adapter.h"
#include "model/EnclSlotId.h"
#include "model/PhysicalDevice.h"
#include "model/RaidManager.h"

namespace {

// Controller models of the OEM edition that take any write policy: PCI device ids under the
// OEM firm's PCI subsystem vendor id.
const uint16_t kAnyWritePolicyDevices[2] = {0x00A1, 0x00A2};
const uint16_t kAnyWritePolicySubVendor = 0x1E8F;

// Spin-up attempts while the controller answers a power-state update in progress.
const int kSpinUpAttempts = 10;
const int32_t kPowerStateUpdate = 85, kPowerStateUpdate2 = 86;

// The LD span-list record: header, 8 drives-per-span bytes, then the drive list.
const uint32_t kSpanListFixed = 26;
const uint32_t kSpanListMaxSpans = 8;

std::string message(uint32_t id) { return Resource::getInstance()->getMessage(id); }

bool has(KeyValueQuery& options, uint16_t token) { return options.count(token) != 0; }

// The top byte is widened to unsigned before the shift, so a value with bit 31 set is not shifted
// into the sign of an int.
uint32_t le32(const uint8_t* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24); }

// Writes the lowest byte first whatever the host's byte order: 34 becomes 22 00 00 00 in hex.
void put32(uint8_t* p, uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

}  // namespace

// "00" and "0" must be told apart as text, since both are the number 0. The switch has no case for
// 0, so other unknown input ends as kNoLevel, which getPropertiesFromKeyval refuses.
uint8_t AddVDCp::raidLevelCode(const std::string& typed) {
    if (typed.size() == 2 && typed == "00") return kRaid00;
    if (typed == "0") return kRaid0;
    int n = KeyValue::textToInt(typed.c_str());
    switch (n) {
        case 1:
            return kRaid1;
        case 5:
            return kRaid5;
        case 6:
            return kRaid6;
        case 10:
            return kRaid10;
        case 50:
            return kRaid50;
        case 60:
            return kRaid60;
        default:
            return kNoLevel;
    }
}

// Turns a size in KB into the power of two of its 512-byte units: 64 KB doubles to 128, which
// halves to 1 in seven steps and gives 7. Zero and 0xFFFF mean no choice and are not errors. The
// caller passes a 16-bit value, so the doubling cannot overflow.
uint8_t AddVDCp::stripExponent(uint32_t kb, int32_t* error) {
    *error = 0;
    if (kb == 0 || kb == 0xFFFF) return kStripNone;
    // The doubled size must be a power of two that fits 16 bits.
    uint32_t w = 2 * kb;
    uint8_t exponent = 0;
    // The largest size that passes is 16384 KB, giving exponent 15; 32768 KB doubles to 65536 and
    // is refused.
    if (w > 0xFFFF) {
        *error = 3;
        return kStripNone;
    }
    // An odd value above 1 shows that the size was no power of two: 48 KB gives 96, then 48, 24,
    // 12, 6 and 3, and stops with error 3.
    while (w != 1) {
        if (w % 2 != 0) {
            *error = 3;
            return kStripNone;
        }
        w /= 2;
        ++exponent;
    }
    return exponent;
}

// Reads the command into the members that createUserPdList and the creation steps use, so it has
// to run before them. Where an option is missing the controller's default is asked for, with a
// fixed value if that query fails. Busy answers are collected and tested before the values they
// affect are relied on.
int AddVDCp::getPropertiesFromKeyval(CmdObject* cmd, CpController* controller) {
    debugLog(3, "Entering AddVDCp::getPropertiesFromKeyval");
    KeyValueQuery options(cmd->getKeyValueList());
    totalDrives_ = 0;
    int previous = 0;
    for (uint32_t i = 0; i < options.count(TOKEN_DG); ++i) {
        int value = options.get(TOKEN_DG, i)->getIntValue();
        // Arrays of different sizes are refused here, since the drive list is cut into spans of
        // one common size.
        if (i > 0 && previous != 0 && value != previous) return setStatus(-1, "Array size mismatch");
        totalDrives_ += value;
        previous = value;
    }
    userDriveCount_ = totalDrives_;

    // Fifteen characters is the longest name accepted. The names are all tested up front, as
    // creation picks them one at a time by nameIndex_.
    for (uint32_t i = 0; i < options.count(TOKEN_NAME); ++i)
        if (options.get(TOKEN_NAME, i)->getValueRef().size() > 15) return setStatus(-1, message(36));

    const bool wb = has(options, TOKEN_WB), wt = has(options, TOKEN_WT), fwb = has(options, TOKEN_FWB),
               awb = has(options, TOKEN_AWB);
    if ((wb && wt) || (wb && fwb) || (wt && fwb) || (wb && awb) || (wt && awb) ||
        (has(options, TOKEN_RA) && has(options, TOKEN_RAN)) || (has(options, TOKEN_DIO) && has(options, TOKEN_CIO)))
        return setStatus(-1, "Invalid combination of caching option");
    // The two forced write-back words belong to different editions: fwb is accepted only with
    // oemId_ 2 and awb only with other values. Both lead to the same policy 3 below.
    if ((oemId_ == 2 && awb) || (oemId_ != 2 && fwb)) return setStatus(-1, "Unsupported writecache option");

    raidLevel_ = kRaid0;
    // Without the option the level stays RAID 0.
    if (has(options, TOKEN_RAID_TYPE)) raidLevel_ = raidLevelCode(options.get(TOKEN_RAID_TYPE, 0)->getValueRef());
    if (raidLevel_ == kNoLevel) return setStatus(-1, "Unsupported  RAID level");

    drivesPerSpan_ = has(options, TOKEN_PD_PER_ARRAY) ? options.get(TOKEN_PD_PER_ARRAY, 0)->getIntValue() : 0;
    // A drives-per-array value overrides the split given by the arrays themselves: two arrays of 4
    // make 8 drives, and with 2 per array they become 4 spans. The total must divide evenly, so 3
    // per array is refused. A value of 0 is treated as if the option were absent.
    if (drivesPerSpan_ != 0) {
        if (drivesPerSpan_ < 0 || totalDrives_ % drivesPerSpan_ != 0)
            return setStatus(-1, "PD per array does not match with the specified arrays");
        spanCount_ = totalDrives_ / drivesPerSpan_;
    } else {
        spanCount_ = static_cast<int32_t>(options.count(TOKEN_DG));
        drivesPerSpan_ = spanCount_ != 0 ? options.get(TOKEN_DG, 0)->getIntValue() : 0;
    }
    debugLog(4, "dg_cnt 2 is %d, pd_perarray %d", spanCount_, drivesPerSpan_);

    if (has(options, TOKEN_EACH) &&
        (raidLevel_ != kRaid0 || has(options, TOKEN_SIZE) || has(options, TOKEN_PD_PER_ARRAY) ||
         has(options, TOKEN_AFTERLD) || has(options, TOKEN_TIERVANE) || has(options, TOKEN_HOTSPARE)))
        return setStatus(-1, "Invalid attributes specified with option each");

    // A bad strip size does not fail this method. The code stays in stripSizeError_ for the
    // creation step to report.
    stripSizeError_ = 0;
    Adapter* adapter = nullptr;
    if (currentRaidManager == nullptr || currentRaidManager->getAdapter(&adapter) != 0 || adapter == nullptr)
        return setStatus(-1, "");
    BusyWatch watch;
    if (has(options, TOKEN_STRPSZ)) {
        stripSize_ = stripExponent(options.get(TOKEN_STRPSZ, 0)->getUShortValue(), &stripSizeError_);
    } else if (watch(adapter->getDefaultStrpSz(&stripSize_)) != 0) {
        stripSize_ = kStripNone;
    }
    // Without this test a busy controller would look like one that has no default strip size.
    if (watch.seen()) return answerBusy();

    const bool cache = has(options, TOKEN_TIERVANE);
    if (cache && raidLevel_ > 5) return setStatus(-1, message(37));
    if (cache) {
        uint8_t sscWb = 0;
        watch(adapter->isSSCWriteBackEnabled(&sscWb));
        // Policy 0 is write-back and 1 is write-through, as the wb and wt words below show. A
        // failed query leaves sscWb at 0 and so ends in write-through unless the user typed wb.
        writePolicy_ = (sscWb == 1 && raidLevel_ != kRaid0) ? 0 : 1;
        if (wb) writePolicy_ = 0;
        if (wt) writePolicy_ = 1;
    } else {
        // The default comes first and the user's words overwrite it, so their order after this
        // call matters.
        if (watch(adapter->getWrPolicyDefaultChng(&writePolicy_)) != 0) writePolicy_ = 1;
        alwaysWriteBack_ = 0;
        if (wt) writePolicy_ = 1;
        if (wb) writePolicy_ = 0;
        if (fwb || awb) {
            writePolicy_ = 3;
            alwaysWriteBack_ = 1;
        }
        int32_t infoRead = 0;
        // The status is fed to the watch separately, because the method returns true both when the
        // check is needed and when its read failed.
        const bool checked = isWritePolicyListCheckNeeded(controller, &infoRead);
        watch(infoRead);
        if (checked && !watch.seen()) {
            ArrayList<uint8_t>* valid = nullptr;
            bool found = false;
            // A failed query or a missing list leaves found false, so the policy is refused unless
            // the cause was a busy controller, which is answered below.
            if (watch(adapter->getValidWrPolicyLstChng(&valid)) == 0 && valid != nullptr)
                for (uint16_t i = 0; i < valid->getCount() && !found; ++i) found = valid->get(i) == writePolicy_;
            // The list is the caller's to free, and deleting a null pointer is harmless.
            delete valid;
            if (!found && !watch.seen()) return setStatus(3, "Unsupported Write policy");
        }
    }
    if (watch.seen()) return answerBusy();

    if (watch(adapter->getDefaultRdPolicy(&readPolicy_)) != 0) readPolicy_ = 0;
    if (has(options, TOKEN_RAN)) readPolicy_ = 2;
    if (has(options, TOKEN_RA)) readPolicy_ = 0;
    if (watch(adapter->getDefaultDiskCachePolicy(&diskCachePolicy_)) != 0) diskCachePolicy_ = 0;
    if (has(options, TOKEN_PDCACHE)) {
        int word = options.get(TOKEN_PDCACHE, 0)->getIntValue();
        // The option's value is itself a token. A word that is neither on nor off keeps the
        // default read above.
        if (word == TOKEN_ON) diskCachePolicy_ = 1;
        if (word == TOKEN_OFF) diskCachePolicy_ = 2;
    }
    ioPolicy_ = has(options, TOKEN_CIO) ? 0 : 1;
    // The marker lets applyPowerSaving tell a missing option from a typed one, and it also stays
    // for a word that matches none of the tokens below.
    powerSavePolicy_ = kPowerSaveUnset;
    if (has(options, TOKEN_DS)) {
        int word = options.get(TOKEN_DS, 0)->getIntValue();
        if (word == TOKEN_MUXAUTO) powerSavePolicy_ = kPowerSaveAuto;
        if (word == TOKEN_MAX) powerSavePolicy_ = kPowerSaveMax;
        if (word == TOKEN_DEFAULT) powerSavePolicy_ = kPowerSaveDefault;
        if (word == TOKEN_NONE) powerSavePolicy_ = kPowerSaveNone;
        if (word == TOKEN_MAX_NOCACH) powerSavePolicy_ = kPowerSaveMaxNoCache;
    }

    uint8_t haNodes = 0;
    watch(adapter->getMaxHANodes(&haNodes));
    nonShared_ = has(options, TOKEN_NONSHARED) ? 1 : 0;
    uint32_t exclusiveNotSupported = 0;
    watch(adapter->isExclusiveLDNotSupported(&exclusiveNotSupported));
    // Both values start at 0, and a busy answer must not be read as "no cluster" or as "exclusive
    // VDs allowed", so this test comes before they are used.
    if (watch.seen()) return answerBusy();
    if (nonShared_) {
        if (exclusiveNotSupported) {
            handleOuput(-1, message(38));
            return -1;
        }
        // Exclusive access only makes sense with more than one node, so a count of 1, or of 0
        // after a failed read, is refused.
        if (haNodes <= 1) {
            handleOuput(-1, "Controller does not support Cluster");
            return -1;
        }
    }

    if (has(options, TOKEN_CACHEBYPASSSIZE)) {
        cacheBypassSize_ = options.get(TOKEN_CACHEBYPASSSIZE, 0)->getIntValue();
        KeyValue* mode = options.get(TOKEN_CACHEBYPASSMODE, 0);
        // Without a mode the size is used with mode 0.
        cacheBypassMode_ = mode != nullptr ? mode->getIntValue() : 0;
        uint8_t cb = 0;
        if (watch(adapter->isCbsupported(&cb)) != 0 || cb != 1)
            return watch.seen() ? answerBusy() : setStatus(-1, message(39));
        // These limits also protect applyBypassPiUnmap, which narrows both values to one byte.
        if (cacheBypassMode_ < 0 || cacheBypassMode_ > 7)
            return setStatus(-1, "Valid range for  cache bypass mode is from 0 to 7");
        if (cacheBypassSize_ < 0 || cacheBypassSize_ > 7)
            return setStatus(-1, "Valid range for cache bypass size is from 0 to 7");
    }
    return 0;
}

// Returns false only for a controller whose device id and subsystem vendor id both match the table
// above. If the read fails the answer is true, so an unidentified controller still has its policy
// checked, and readStatus lets the caller see why.
bool AddVDCp::isWritePolicyListCheckNeeded(CpController* controller, int32_t* readStatus) {
    std::vector<uint8_t> info(sizeof(VX_CTRL_INFO), 0);
    const int32_t status = raidcp::sendDcmd(controller, VX_DCMD_CTRL_GET_INFO, DcmdMbox(), info.data(),
                                            static_cast<uint32_t>(info.size()));
    if (readStatus != nullptr) *readStatus = status;
    if (status != 0) return true;
    // The ids are put together from little-endian bytes: A1 00 gives 0x00A1.
    const uint16_t device = static_cast<uint16_t>(info[2] | (info[3] << 8));
    const uint16_t subVendor = static_cast<uint16_t>(info[4] | (info[5] << 8));
    for (uint16_t id : kAnyWritePolicyDevices)
        if (device == id && subVendor == kAnyWritePolicySubVendor) return false;
    return true;
}

// Turns the enclosure and slot pairs of the command into drive objects, grouped by the spanCount_
// and drivesPerSpan_ that getPropertiesFromKeyval worked out. A RAID 1 or RAID 10 selection of
// more than two drives may then be regrouped by enhancedRaid1eLayout.
int AddVDCp::createUserPdList(CpController*, CmdObject* cmd) {
    debugLog(3, "Entering AddVDCp::createUserPdList");
    KeyValueQuery options(cmd->getKeyValueList());
    debugLog(4, "Cleaning up the existing UserPdList");
    // The list and the SSD marks of an earlier call are cleared first, so an early return cannot
    // leave them for the next creation.
    userPdListListPtr_.reset();
    allSSDs_ = 0;
    anySSD_ = 0;
    if (options.count(TOKEN_DG) == 0) return -1;
    RaidManager* model = currentRaidManager;
    Adapter* adapter = nullptr;
    if (model == nullptr || model->getAdapter(&adapter) != 0 || adapter == nullptr) return -1;
    userPdListListPtr_.reset(new SpanPdLists(4));
    // Runs on across the spans and is not reset per span: with 4 drives per span the second span
    // starts at pair 4. The same index picks slot and enclosure, so the two options must come in
    // matching order.
    uint32_t j = 0;
    uint32_t taken = 0;
    for (int32_t k = 0; k < spanCount_; ++k) {
        if (options.count(TOKEN_OBJ_PD) != 0 && options.get(TOKEN_OBJ_PD, 0)->getIntValue() == TOKEN_OBJ_ALL)
            return setStatus(-1, message(23));
        std::unique_ptr<ArrayList<PhysicalDevice*>> span(new ArrayList<PhysicalDevice*>(4));
        bool ssd = false, allSsd = true;
        for (int32_t d = 0; d < drivesPerSpan_; ++d) {
            KeyValue* slot = options.get(TOKEN_OBJ_PD, j);
            KeyValue* encl = options.get(TOKEN_OBJ_ENCLOSURE, j);
            // A missing pair or an unknown drive only ends the loop. The count test after it turns
            // the short span into status 12.
            if (slot == nullptr || encl == nullptr) break;
            debugLog(4, "EnclDevId is %d and Slot number is %d", encl->getUShortValue(), slot->getUCharValue());
            EnclSlotId address(encl->getUShortValue(), slot->getUCharValue());
            PhysicalDevice* pd = model->getPd(&address);
            if (pd == nullptr) break;
            uint8_t media = 0;
            // A failed type query counts as not an SSD.
            bool isSsd = pd->getPhyDeviceType(&media) == 0 && media == 1;
            ssd = ssd || isSsd;
            allSsd = allSsd && isSsd;
            uint16_t state = 0;
            pd->getFwState(&state);
            debugLog(4, "PD FW state is %d", state);
            // A drive in one of these three states refuses the whole command, not just its own
            // span.
            if (state == 0x80 || state == 0x82 || state == 0x90) return setStatus(-1, message(24));
            span->add(pd);
            ++j;
        }
        if (static_cast<int32_t>(span->getCount()) < drivesPerSpan_) {
            debugLog(4, "Mismatch between user given drive count %d and valid drive count %d", drivesPerSpan_,
                     static_cast<int>(span->getCount()));
            return 12;
        }
        if (ssd) anySSD_ = 1;
        allSSDs_ = (allSsd && span->getCount() != 0) ? 1 : 0;
        taken += span->getCount();
        userPdListListPtr_->add(span.release());
    }
    debugLog(4, "Values of anySSD is %d allSSDs is %d", anySSD_, allSSDs_);
    // Two drives or fewer make a plain mirror and need no regrouping.
    if (!((raidLevel_ == kRaid1 || raidLevel_ == kRaid10) && taken > 2)) return 0;
    uint8_t enhanced = 0;
    int32_t status = adapter->isEnhancedRaid1Esupported(&enhanced);
    debugLog(4, "Values of isEnhRaid1ESupported is %d retCode is %d", enhanced, status);
    // If the controller lacks the feature or the query fails, the user's own grouping stands and
    // the call still succeeds.
    if (status != 0 || enhanced != 1) return 0;
    return enhancedRaid1eLayout(adapter, taken);
}

// Asks the controller how to spread the drives over spans, then rebuilds the drive lists from its
// answer. The same buffer carries the request and the reply.
int AddVDCp::enhancedRaid1eLayout(Adapter* adapter, uint32_t n) {
    std::vector<PhysicalDevice*> drives;
    for (uint16_t s = 0; s < userPdListListPtr_->getCount(); ++s)
        for (uint16_t k = 0; k < userPdListListPtr_->get(s)->getCount(); ++k)
            drives.push_back(userPdListListPtr_->get(s)->get(k));
    // Each drive adds two bytes. For 4 drives the record is 34 bytes, and its drive list, which
    // starts at byte 16, is 18 bytes long with the ids at bytes 26 to 33.
    const uint32_t size = 2 * n + kSpanListFixed;
    std::vector<uint8_t> record(size, 0);
    put32(record.data(), size);
    put32(record.data() + 16, 2 * n + 10);
    put32(record.data() + 20, n);
    for (uint32_t i = 0; i < n; ++i) {
        uint16_t id = 0;
        drives[i]->getDeviceId(&id);
        record[kSpanListFixed + 2 * i] = static_cast<uint8_t>(id);
        record[kSpanListFixed + 2 * i + 1] = static_cast<uint8_t>(id >> 8);
    }
    int32_t status = adapter->getLDSpanList(record.data(), size);
    if (status != 0) return status;
    // The firmware's span count and drives per span are bounded by the record and the drives given.
    const uint32_t spans = le32(record.data() + 4);
    uint32_t total = 0;
    // The span count comes from the controller, so the second condition keeps the sum inside the 8
    // count bytes even when that value is too large.
    for (uint32_t s = 0; s < spans && s < kSpanListMaxSpans; ++s) total += record[8 + s];
    // Requiring the sum to equal n also bounds the loop below: next stays below n, so the id reads
    // end with the record.
    if (spans == 0 || spans > kSpanListMaxSpans || total != n) return setStatus(-1, "");
    SpanListsPtr layout(new SpanPdLists(4));
    uint32_t next = 0;
    for (uint32_t s = 0; s < spans; ++s) {
        std::unique_ptr<ArrayList<PhysicalDevice*>> span(new ArrayList<PhysicalDevice*>(4));
        for (uint32_t k = 0; k < record[8 + s]; ++k, ++next) {
            const uint16_t id =
                static_cast<uint16_t>(record[kSpanListFixed + 2 * next] | (record[kSpanListFixed + 2 * next + 1] << 8));
            // The reply holds only device ids, so each one is looked up among the drives the user
            // gave.
            PhysicalDevice* match = nullptr;
            for (PhysicalDevice* pd : drives) {
                uint16_t own = 0;
                if (pd->getDeviceId(&own) == 0 && own == id) match = pd;
            }
            debugLog(4, "deviceId is %d ldSpanList->pdDeviceList.deviceId[index] is %d", id, id);
            // A device id the user did not give is not laid out.
            if (match == nullptr) return setStatus(-1, "");
            span->add(match);
        }
        layout->add(span.release());
    }
    debugLog(4, "Deleting the userPdListListPtr_");
    // The member is replaced only once the whole layout has been built, so a failure above leaves
    // the user's own grouping in place.
    userPdListListPtr_ = std::move(layout);
    // A RAID 10 request continues as RAID 1 from here, and later steps see the changed level and
    // not the typed one.
    raidLevel_ = kRaid1;
    drivesPerSpan_ = static_cast<int32_t>(n);
    spanCount_ = 1;
    return 0;
}

// Success means that all drives counted by the model are running. An empty count is also success,
// while 3 of 4 spun up is refused with a message.
int AddVDCp::SpinUpDrives(SpanPdLists* spans) {
    debugLog(3, "Entering AddVDCp::SpinUpDrives");
    RaidManager* model = currentRaidManager;
    if (model == nullptr) return -1;
    uint32_t spunUp = 0, total = 0;
    for (int attempt = 0; attempt < kSpinUpAttempts; ++attempt) {
        int32_t r = model->SpinUpPds(spans, &spunUp, &total);
        debugLog(4, "SpinUpPds return value is %d DrvSpunUpCnt is %d totalDriveCnt is %d", r, spunUp, total);
        if (r == 0) {
            if (total == 0 || spunUp == total) return 0;
            return setStatus(-1, message(25));
        }
        // Only the two power-state answers are worth another attempt. Other errors go straight
        // back to the caller, without a message from here.
        if (r != kPowerStateUpdate && r != kPowerStateUpdate2) return r;
    }
    // Reached when each attempt met a power-state update, which ends like an incomplete spin-up.
    return setStatus(-1, message(25));
}
