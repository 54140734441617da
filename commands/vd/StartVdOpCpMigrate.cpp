// The migration branch of the start processor and the spin-up of added drives.
#include <cstdio>
#include <memory>

#include "command/KeyValueQuery.h"
#include "commands/vd/LdOpWalk.h"
#include "commands/vd/StartVdOpCp.h"
#include "dispatch/RaidCpAccess.h"
#include "document/OemTerminology.h"
#include "document/Resource.h"
#include "log/DebugLog.h"
#include "model/Adapter.h"
#include "model/EnclSlotId.h"
#include "model/PhysicalDevice.h"
#include "model/RaidManager.h"
#include "model/VirtualDisk.h"

namespace {

const uint8_t kPrlRaid1E = 0x11;
const uint16_t kDirectAttached = 65535;

// An absent option reads as 0, so the callers below cannot tell it from one given as 0; a place
// where that matters has to ask count() as well.
uint32_t valueOf(KeyValueQuery& o, uint16_t token, uint32_t n) {
    KeyValue* kv = o.get(token, n);
    return kv != nullptr ? kv->getUIntValue() : 0;
}

}  // namespace

// Asks the model to bring up every drive in the groups and judges the answer in two stages: a
// nonzero status wins, and the counts are looked at after status 0.
int StartVdOpCp::SpinUpDrives(CpController* controller, SpanPdLists* groups) {
    debugLog(3, "Entering StartVdOpCp::SpinUpDrives");
    RaidManager* model = raidcp::modelOf(controller);
    if (model == nullptr) return -1;
    uint32_t spunUp = 0, total = 0;
    int32_t status = model->SpinUpPds(groups, &spunUp, &total);
    debugLog(4, "StartVdOpCp::SpinUpDrives called rmPtr->SpinUpPds with totalDriveCnt=%d DrvSpunUpCnt=%d retCode=%d",
             static_cast<int>(total), static_cast<int>(spunUp), status);
    if (status != 0) return status;
    if (total == 0) return 0;
    // With 4 drives to start and 3 up the result is -1, with 4 of 4 it is 0. The -1 is made here
    // and is no status of the model's call.
    return total != spunUp ? -1 : 0;
}

// Checks run from the drive itself to the request and then to each named disk, and startRecons
// comes last, so a refusal leaves the VD's layout unchanged. stop is written when the run must end
// and is left untouched otherwise, so the caller has to set it to false before the call.
int StartVdOpCp::startMigrate(LdOpWalk& w, VirtualDisk* vd, uint8_t id, bool* stop) {
    RaidManager* model = currentRaidManager;
    Resource* res = Resource::getInstance();
    const std::string migrate = res->getTerm(Resource::TERM_MIGRATE);
    w.op = migrate;
    KeyValueQuery& o = w.options;
    // Ends the run with a printed message instead of a status row. The printed status is -1
    // whatever code is returned.
    auto end = [&](int code, const std::string& text) {
        *stop = true;
        handleOuput(-1, text);
        return code;
    };

    ArrayList<PhysicalDevice*> members(32);
    if (model != nullptr) model->getPdListInLd(&members, id);
    const uint32_t groupCount = o.count(TOKEN_DG);

    uint8_t valid = 0;
    w.last = vd->isVdValidToStartRecon(&valid);
    debugLog(4, "StartVdOpCp::process validToStartRecon=%d retVal=%d", valid, w.last);
    // A drive that cannot be asked, or is not ready, gets a failed row and a return of 0 with stop
    // untouched, so the walk moves on to the next drive.
    if (w.last != 0) {
        w.failed(id, w.last, getfwerrordescription(w.last));
        return 0;
    }
    if (valid != 1) {
        w.failed(id, -1, "Start " + migrate + " not possible.");
        return 0;
    }

    // The block size is taken from the first member that is present, as the yardstick for added
    // drives. If no member answers it stays 0, and an added drive reporting 512 is then refused as
    // a mismatch. Without a drive group no disks are collected below, so the search is skipped.
    uint16_t vdBlockSize = 0;
    if (groupCount != 0) {
        for (uint16_t k = 0; k < members.getCount(); ++k) {
            // Starts as missing, so a null entry or a failed query is passed over like an absent
            // disk.
            uint8_t missing = 1;
            PhysicalDevice* pd = members.get(k);
            if (pd == nullptr || pd->isPdMissing(&missing) != 0) missing = 1;
            debugLog(4, "StartVdOpCp::process TOKEN_MIGRATE PD idx=%d isMissing=%d ", k, missing);
            if (!missing) {
                pd->getBlockSize(&vdBlockSize);
                break;
            }
        }
    }

    const uint16_t kindToken = w.request.numberToken();
    // Migration takes a single VD. The test sits after the validity queries, so a request naming
    // two VDs ends at the first one that passes them, before anything is sent to it.
    if (o.count(kindToken) > 1 || valueOf(o, kindToken, 0) == TOKEN_OBJ_ALL)
        return end(-1, res->getMessage(w.request.pick(107)));

    uint8_t level = static_cast<uint8_t>(valueOf(o, TOKEN_RAID_TYPE, 0));
    const bool add = o.count(TOKEN_ADD) > 0;
    const bool remove = o.count(TOKEN_REMOVE) > 0;
    ArrayList<PhysicalDevice*> drives(4);
    if (add || remove) {
        // The value of the group token is a number of drives here. Without that token take is 0,
        // the loop does not run, and the empty list ends the run further down.
        const uint32_t take = groupCount != 0 ? valueOf(o, TOKEN_DG, 0) : 0;
        // The request has room for this many drive entries.
        if (take > kMaxReconDrives) return end(-1, "At most 32 drives can be added or removed at once");
        const uint8_t ctrl = getCurrentCtrlId();
        // Slot k and enclosure k describe the same disk, so both lists must stay in step. The
        // second bound covers a group value larger than the list: a value of 4 with 3 disks listed
        // gives 3 turns.
        for (uint32_t k = 0; k < take && k < o.count(TOKEN_OBJ_PD); ++k) {
            const uint8_t slot = static_cast<uint8_t>(valueOf(o, TOKEN_OBJ_PD, k));
            const uint16_t encl = static_cast<uint16_t>(valueOf(o, TOKEN_OBJ_ENCLOSURE, k));
            EnclSlotId address(encl, slot);
            PhysicalDevice* pd = model != nullptr ? model->getPd(&address) : nullptr;
            // A disk that is not found gets its own row under its path and marks the run as
            // failed, but the loop goes on and the disks that were found are still collected.
            if (pd == nullptr) {
                char path[48];
                // A disk with no enclosure is shown as /c0/s5, not as /c0/e65535/s5.
                if (encl == kDirectAttached)
                    std::snprintf(path, sizeof(path), "/c%d/s%d", ctrl, slot);
                else
                    std::snprintf(path, sizeof(path), "/c%d/e%d/s%d", ctrl, encl, slot);
                addDriveStatusRow(path, "Failed to access Physical Device", -1);
                w.failure = true;
                continue;
            }
            // These checks concern disks that join the VD; a disk to be removed goes straight into
            // the list.
            if (add) {
                uint16_t pdBlockSize = 0;
                pd->getBlockSize(&pdBlockSize);
                debugLog(4, "StartVdOpCp::process TOKEN_MIGRATE blockSizeOfPd=%d blockSizeOfVd=%d ", pdBlockSize,
                         vdBlockSize);
                if (pdBlockSize != vdBlockSize)
                    return end(-1, migrate + " operation failed due to block size mismatch.");
                // Counts the disks asked for, not those found so far: a VD with 2 members and 2 to
                // add gives 4 at every turn of the loop.
                const uint32_t total = take + members.getCount();
                uint8_t prl = 0, unevenSpans = 0;
                vd->getPrlR1E(&prl);
                Adapter* adapter = nullptr;
                if (model != nullptr && model->getAdapter(&adapter) == 0 && adapter != nullptr)
                    adapter->isEnhancedRaid1Esupported(&unevenSpans);
                debugLog(4, "StartVdOpCp::process TOKEN_MIGRATE supportUnevenSpans=%d  ", unevenSpans);
                if (unevenSpans) {
                    if ((prl != kPrlRaid1E && level == 1 && total > 2) ||
                        (prl == kPrlRaid1E && level != 1 && level != 10))
                        return end(-1, "Conversion to this Raid level is not possible.");
                    if (prl == kPrlRaid1E && level == 10) level = kPrlRaid1E;
                }
                uint8_t encryption = 0;
                uint16_t secured = 0;
                vd->getEncryptionType(&encryption);
                pd->getPDSecuredState(&secured);
                // A secured disk may not join a VD whose encryption type is other than 1 unless
                // force is given. Both values start at 0, so a failed read of the disk's state
                // does not count as secured.
                if (encryption != 1 && secured == 1 && !w.force) return end(-1, res->getMessage(110));
            }
            drives.add(pd);
        }
        // Reached when add or remove was given and no disk could be collected. The text is empty;
        // disks that were not found already have their rows.
        if (drives.getCount() == 0) return end(-1, "");
    }
    // 1 adds, 2 removes and 0 changes the level alone; add wins if both words are present.
    const uint8_t addRemove = add ? 1 : (remove ? 2 : 0);
    debugLog(4, "StartVdOpCp::process TOKEN_MIGRATE AddRem=%d  ", addRemove);
    // Added disks may be in power saving, so they must be up before the reconstruction is
    // requested; removal and a plain level change skip this.
    if (addRemove == 1) {
        std::unique_ptr<SpanPdLists> groups(new SpanPdLists(4));
        // The group list receives the address of the local drives list, which startRecons uses
        // again after groups is gone.
        groups->add(&drives);
        const int spin = SpinUpDrives(currentCpController, groups.get());
        if (spin != 0) {
            *stop = true;
            handleOuput(-1, fwTextOr(spin, "Failed to Spin up drives."));
            return spin;
        }
    }
    w.last = vd->startRecons(level, addRemove, &drives, 0);
    debugLog(4, "StartVdOpCp::process TOKEN_MIGRATE perCentage=%d retVal=%d ", 0, w.last);
    // Unlike the validity refusals above, a failed start ends the whole run, although it too is
    // reported as a row.
    if (w.last != 0) {
        w.failed(id, w.last, fwTextOr(w.last, std::string("Failed to start ") + res->getTerm(Resource::TERM_RECON)));
        if (isOemTerminology()) (*responseObject)["Legacy Message"] = json::String(getDriveLegend());
        // The dispatcher prints the failure with the rows.
        *stop = true;
        return w.last;
    }
    w.succeeded(id);
    return 0;
}
