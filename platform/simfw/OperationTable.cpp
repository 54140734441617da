// The table of operations that may run beside each other in one drive group.
#include "platform/simfw/OperationTable.h"

#include <algorithm>

#include "firmware/FwStatus.h"
#include "firmware/LdRecords.h"
#include "firmware/PdInfo.h"
#include "platform/simfw/Background.h"
#include "platform/simfw/DriveOps.h"
#include "platform/simfw/Model.h"

namespace simfw {

namespace {

const json& listOf(const json& object, const char* list) {
    static const json empty = json::array();
    const json& l = memberOf(object, list);
    return l.is_array() ? l : empty;
}

bool lies(const json& ld, const std::vector<uint64_t>& refs) {
    for (const json& span : listOf(ld, "spans"))
        if (std::find(refs.begin(), refs.end(), num(span, "array", 0xFFFF)) != refs.end()) return true;
    return false;
}

// What runs (or is paused) in a group.
struct GroupRuns {
    bool rebuild = false, copy = false, reconstruction = false, initialization = false;
    // Operations of the group's other LDs than the one a start is for, and their reconstructions.
    bool otherLdOps = false, otherReconstruction = false;
};

GroupRuns runsIn(const json& ctrl, const std::vector<uint64_t>& refs, const json* own) {
    GroupRuns r;
    for (uint64_t ref : refs) {
        const json* a = findArray(ctrl, static_cast<uint32_t>(ref));
        if (a == nullptr) continue;
        for (const json& row : listOf(*a, "drives")) {
            const json* d = rowDrive(ctrl, row);
            if (d == nullptr) continue;
            r.rebuild = r.rebuild || driveFwState(*d) == kPdRebuild;
            r.copy = r.copy || driveRuns(*d, "copyback");
        }
    }
    for (const json& ld : listOf(ctrl, "logicalDrives")) {
        if (!lies(ld, refs)) continue;
        const uint32_t ops = runningLdOps(ld);
        // A reconstruction stopped with its offline LD holds its group until it goes on.
        const bool reconstructs = simcore::hasMember(ld, "recon") || (ops & kLdOpRecon) != 0;
        r.reconstruction = r.reconstruction || reconstructs;
        r.initialization = r.initialization || (ops & (kLdOpFgi | kLdOpErase)) != 0;
        if (&ld == own) continue;
        r.otherLdOps = r.otherLdOps || ops != 0;
        r.otherReconstruction = r.otherReconstruction || reconstructs;
    }
    return r;
}

}  // namespace

std::vector<uint64_t> groupArrays(const json& ctrl, uint64_t arrayRef) {
    std::vector<uint64_t> refs{arrayRef};
    // An LD spanning an array of the group brings its other arrays in, until none is left out.
    for (bool grew = true; grew;) {
        grew = false;
        for (const json& ld : listOf(ctrl, "logicalDrives")) {
            if (!lies(ld, refs)) continue;
            for (const json& span : listOf(ld, "spans")) {
                const uint64_t ref = num(span, "array", 0xFFFF);
                if (std::find(refs.begin(), refs.end(), ref) != refs.end()) continue;
                refs.push_back(ref);
                grew = true;
            }
        }
    }
    return refs;
}

uint32_t groupAdmits(const json& ctrl, uint64_t arrayRef, GroupStart start, const json* ld) {
    const GroupRuns r = runsIn(ctrl, groupArrays(ctrl, arrayRef), ld);
    bool refused = false;
    switch (start) {
        case GroupStart::Rebuild:
            refused = r.reconstruction || r.initialization;
            break;
        case GroupStart::Copy:
            refused = r.rebuild || r.reconstruction || r.initialization;
            break;
        case GroupStart::Reconstruction:
            refused = r.rebuild || r.copy || r.otherLdOps || r.otherReconstruction;
            break;
        case GroupStart::Initialization:
            refused = r.rebuild || r.copy || r.otherReconstruction;
            break;
    }
    return refused ? VX_STAT_RESOURCE_IN_USE : VX_STAT_OK;
}

bool groupHoldsOfflineLd(const json& ctrl, uint64_t arrayRef) {
    const std::vector<uint64_t> refs = groupArrays(ctrl, arrayRef);
    for (const json& ld : listOf(ctrl, "logicalDrives"))
        if (lies(ld, refs) && ldState(ctrl, ld) == kLdOffline) return true;
    return false;
}

}  // namespace simfw
