// Drives' places in the configuration: the resumable walk of the model's drive groups.
#include "mfi/DrivePlaceWalk.h"

#include <climits>
#include <cstdio>

#include "firmware/PdInfo.h"
#include "log/DebugLog.h"
#include "log/DebugLogger.h"
#include "model/Array.h"
#include "model/DiskGroup.h"
#include "model/PhysicalDevice.h"
#include "model/RaidElementId.h"
#include "model/VirtualDisk.h"

namespace {

// The status of a walk that met every drive of every group.
const int32_t kAllWalked = INT32_MIN;
const int kLineLevel = 4;

}  // namespace

// A null drive is answered before any read, so callers may pass list entries unchecked.
uint16_t DrivePlaceWalk::deviceIdOf(PhysicalDevice* pd) {
    uint16_t id = 0xFFFF;
    if (pd == nullptr || pd->getDeviceId(&id) != 0) return 0xFFFF;
    return id;
}

// Answers from `hits` when an earlier look-up already passed the drive, else resumes the walk at
// `next`. Either way the remembered lines are written first.
int32_t DrivePlaceWalk::find(uint16_t deviceId, Place* out, bool* ended) {
    auto known = hits.find(deviceId);
    if (known != hits.end()) {
        // Only the lines up to this drive's own: a walk from the first group would have stopped
        // here, even if the remembered one went further.
        replay(known->second.logged);
        *out = known->second.place;
        *ended = true;
        return 0;
    }
    replay(kept.size());
    // The walk moves a copy. Once recording has stopped, the copy's progress is dropped and `next`
    // stays put for the following look-up.
    Cursor at = next;
    Place hit;
    int32_t status = walk(at, deviceId, &hit);
    // If recording stopped during this walk, stopRecording has already set `next`; storing `at`
    // here would skip the reads that must be repeated.
    if (recording) next = at;
    *ended = status == 0 || status == kAllWalked;
    if (status == 0) *out = hit;
    // A -1 from a null VD also leaves here, with `out` untouched and `ended` false, unlike the -1
    // below.
    if (status != kAllWalked) return status;
    *out = at.place;
    return -1;
}

// Steps group, array and drive as a state machine, so that it can return at a hit and go on later
// from the same cursor. A cursor in kEnd gives its stored status again without reading.
int32_t DrivePlaceWalk::walk(Cursor& at, uint16_t deviceId, Place* hit) {
    for (;;) {
        switch (at.phase) {
            case Phase::kEnd:
                return at.status;
            case Phase::kGroup: {
                if (groups == nullptr || at.group >= groups->getCount()) {
                    end(at, kAllWalked);
                    break;
                }
                ArrayList<Array*>* arrays = nullptr;
                if (end(at, groups->get(at.group)->getArrayList(&arrays))) break;
                at.arrays = arrays;
                at.array = 0;
                at.place.span = 0;
                at.phase = Phase::kArray;
                break;
            }
            case Phase::kArray:
                if (at.arrays == nullptr || at.array >= at.arrays->getCount()) {
                    // The group did not hold the drive.
                    ++at.place.group;
                    // The list position and the group number part ways after an EPD. With one in
                    // group 0's only array, the number goes 0, 255, then back to 0 here, so the
                    // group at position 1 gets number 0.
                    ++at.group;
                    at.phase = Phase::kGroup;
                    break;
                }
                openArray(at);
                break;
            case Phase::kDrive: {
                if (at.drives == nullptr || at.drive >= at.drives->getCount()) {
                    ++at.place.span;
                    ++at.array;
                    at.phase = Phase::kArray;
                    break;
                }
                PhysicalDevice* pd = at.drives->get(at.drive);
                uint32_t epd = 0;
                bool isEpd = false;
                // A null entry is no EPD; it gets id 0xFFFF and still takes an arm number.
                if (pd != nullptr) {
                    int32_t got = pd->isPdEpd(&epd);
                    isEpd = got == 0 && epd != 0;
                    // The flag's line names the device id of the drive's record.
                    _VX_PD_INFO record;
                    // Stops before the cursor passes this drive, so later look-ups read its flag
                    // again.
                    if (got != 0 || (recording && pd->getPDInfo(reinterpret_cast<uint8_t*>(&record)) != 0))
                        stopRecording(at);
                    else if (recording)
                        keepLine(true, record.deviceId, epd);
                }
                if (isEpd) {
                    // An EPD ends the array's walk and its group is not counted.
                    --at.place.group;
                    ++at.place.span;
                    ++at.array;
                    at.phase = Phase::kArray;
                    break;
                }
                uint16_t id = deviceIdOf(pd);
                // Each drive passed is remembered, not just the one sought. emplace keeps the
                // first place of a repeated id, and the count includes the flag line just kept.
                if (recording) hits.emplace(id, Hit{static_cast<uint32_t>(kept.size()), at.place});
                // Advanced before the comparison, so a walk resumed after a hit starts at the next
                // drive.
                ++at.drive;
                if (id == deviceId) {
                    *hit = at.place;
                    ++at.place.arm;
                    return 0;
                }
                ++at.place.arm;
                break;
            }
        }
    }
}

// Works on local copies of the level and drive count: until they are stored, `at` still stands
// before this array, which is the state stopRecording must save. An array without VDs inherits
// both values from the last VD met.
void DrivePlaceWalk::openArray(Cursor& at) {
    Array* array = at.arrays->get(at.array);
    uint8_t prl = at.prl;
    uint16_t driveCount = at.lastDriveCount;
    bool line = false;
    uint16_t target = 0;
    ArrayList<VirtualDisk*>* vds = nullptr;
    if (array->getVdList(&vds) == 0 && vds != nullptr && vds->getCount() != 0) {
        VirtualDisk* vd = vds->get(0);
        if (vd == nullptr) {
            end(at, -1);
            return;
        }
        bool sure = vd->getPrl(&prl) == 0;
        VdId* id = dynamic_cast<VdId*>(vd->getId());
        if (id != nullptr) {
            // The list kept since the refresh; a copy where the model keeps none.
            const uint8_t targetId = static_cast<uint8_t>(id->getTargetId());
            // This local hides the member `kept`, the remembered lines.
            const ArrayList<PhysicalDevice*>* kept = nullptr;
            int32_t got = model->getKeptPdListInLd(&kept, targetId);
            if (got == 0 && kept != nullptr && kept->getCount() != 0) {
                driveCount = kept->getCount();
            } else if (got == RaidManager::kPdListNotKept) {
                sure = false;
                ArrayList<PhysicalDevice*> inLd(32);
                if (model->getPdListInLd(&inLd, targetId) == 0 && inLd.getCount() != 0) driveCount = inLd.getCount();
            } else if (got != 0) {
                sure = false;
            }
        }
        // The level's line names the VD's target id.
        if (!sure || id == nullptr) stopRecording(at);
        line = recording;
        if (id != nullptr) target = id->getTargetId();
    }
    at.prl = prl;
    at.lastDriveCount = driveCount;
    // For example, with enhancedR1e 1, level 1 and 4 drives the place is marked invalid; with 2
    // drives it is not. The walk never sets the flag back to 1, so later places carry it too.
    if (enhancedR1e != 0 && driveCount > 2 && prl == 1) at.place.valid = 0;
    // Kept before the drives are visited, so the level's line precedes their flag lines.
    if (line) keepLine(false, target, prl);
    ArrayList<PhysicalDevice*>* drives = nullptr;
    if (end(at, array->getPdList(&drives))) return;
    at.drives = drives;
    at.drive = 0;
    at.place.arm = 0;
    at.phase = Phase::kDrive;
}

// True tells the caller to leave its step, as the cursor now stands at kEnd.
bool DrivePlaceWalk::end(Cursor& at, int32_t status) {
    if (status == 0) return false;
    at.phase = Phase::kEnd;
    at.status = status;
    return true;
}

// From here on nothing is remembered: `at` is where each look-up starts reading.
void DrivePlaceWalk::stopRecording(const Cursor& at) {
    // The first stop wins; a later one must not move `next` past reads that have to be repeated.
    if (!recording) return;
    next = at;
    recording = false;
}

// What the drive's and the VD's read wrote; its text is made when it is first written.
void DrivePlaceWalk::keepLine(bool drive, unsigned id, unsigned value) { kept.push_back(Kept{drive, id, value}); }

// Texts are made on demand: below the level nothing is formatted, and a later call catches up from
// lines.count().
void DrivePlaceWalk::replay(size_t count) {
    if (count == 0 || DebugLogger::getDebugLevel() < kLineLevel) return;
    while (lines.count() < count) {
        const Kept& k = kept[lines.count()];
        char text[96];
        int n = k.drive ? snprintf(text, sizeof text, "Drive deviceID=%d (PdDataMfi::isPdEpd)  value=%d ",
                                   static_cast<int>(k.id), static_cast<int>(k.value))
                        : snprintf(text, sizeof text, "VdDataMfi::getPrl targetId=%d, PRL=%d", static_cast<int>(k.id),
                                   static_cast<int>(k.value));
        // A text that failed or did not fit becomes an empty line but is still added, because line
        // i must match kept[i].
        if (n < 0 || static_cast<size_t>(n) >= sizeof text) n = 0;
        lines.add(text, static_cast<size_t>(n));
    }
    lines.write(kLineLevel, count);
}
