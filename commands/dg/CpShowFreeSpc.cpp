// The free-space processor: the free extents of each drive group's first array, sized over the
// whole group.
#include "commands/dg/CpShowFreeSpc.h"

#include <memory>

#include "command/CmdObject.h"
#include "command/KeyValueQuery.h"
#include "command/TokenIds.h"
#include "dispatch/RaidCpAccess.h"
#include "document/OemTerminology.h"
#include "document/SizeText.h"
#include "log/DebugLog.h"
#include "model/Array.h"
#include "model/ArraySpaceInfo.h"
#include "model/DiskGroup.h"
#include "model/RaidElementId.h"
#include "model/RaidManager.h"
#include "model/VirtualDisk.h"

using json::Integer;
using json::String;

namespace {

// The first VD of the group's first array, or null.
VirtualDisk* firstVd(DiskGroup* group, ArrayList<Array*>* arrays) {
    (void)group;
    ArrayList<VirtualDisk*>* vds = nullptr;
    // Each test guards the next, so the order must stay: the list, its count and the first entry
    // are checked before getVdList is called on that entry. Callers may pass null or an empty list
    // and get null back.
    if (arrays == nullptr || arrays->getCount() == 0 || arrays->get(0) == nullptr ||
        arrays->get(0)->getVdList(&vds) != 0 || vds == nullptr || vds->getCount() == 0)
        return nullptr;
    return vds->get(0);
}

// The first VD of the first array decides for the whole group. A group without VDs has nothing to
// test and so counts as an ordinary one, which matters because EPD groups are left out of the DG
// numbering.
bool isEpdGroup(DiskGroup* group, ArrayList<Array*>* arrays) {
    VirtualDisk* vd = firstVd(group, arrays);
    return vd != nullptr && vd->isVolumeEPD() != 0;
}

int targetIdOf(VirtualDisk* vd) {
    VdId* id = vd != nullptr ? dynamic_cast<VdId*>(vd->getId()) : nullptr;
    // -1 stands for a null VD as well as for an id that is not a VdId.
    return id != nullptr ? id->getTargetId() : -1;
}

// Appends the rows of one group renumbered from next.
void appendRenumbered(const json::Array& groupRows, json::Array& rows, int* next) {
    for (json::Array::const_iterator it = groupRows.begin(); it != groupRows.end(); ++it) {
        // The row is copied before its ID is replaced, so groupRows stays as getfreespace made it.
        // The counter runs on across groups: starting at 1, a group with two rows and one with a
        // single row get IDs 1, 2 and 3 and leave it at 4, which is why callers report next - 1.
        json::Object row = static_cast<const json::Object&>(*it);
        row["ID"] = Integer((*next)++);
        rows.append(row);
    }
}

}  // namespace

std::string CpShowFreeSpc::getFreeSpaceLegend() {
    return isOemTerminology() ? "ID=Index|DG=Array |AftrVD=Identify Freespace After LD \n"
                              : "ID=Index|DG=Drive Group|AftrVD=Identify Freespace After VD \n";
}

int CpShowFreeSpc::setStatus(int status, const std::string& text) {
    return recordStatus(status, text, "Show Freespace Succeeded", "Show Freespace Failed");
}

// Walks the extents of the first array in list order and appends a row for each free one. IDs
// start at 0 for each call, so callers that join several groups collect the rows in an array of
// their own and pass it to appendRenumbered. A return of 0 means the group was read but has no
// free space, while -1 means it could not be read.
int CpShowFreeSpc::getfreespace(RaidManager* model, json::Array& rows, uint16_t index, uint16_t epdGroupsBefore) {
    debugLog(3, "Entering CpShowFreeSpc::getfreespace");
    ArrayList<DiskGroup*>* groups = nullptr;
    if (model == nullptr || model->getDiskGroupList(&groups) != 0 || groups == nullptr) return -1;
    debugLog(4, "CpShowFreeSpc::getfreespace DGList Count=%d", groups->getCount());
    // An index at or past the end becomes a null group and ends in -1. getFreeSpaceForDgs relies
    // on this when it passes the list's count for a drive group it did not find.
    DiskGroup* group = index < groups->getCount() ? groups->get(index) : nullptr;
    ArrayList<Array*>* arrays = nullptr;
    if (group == nullptr || group->getArrayList(&arrays) != 0 || arrays == nullptr || arrays->getCount() == 0 ||
        arrays->get(0) == nullptr)
        return -1;
    // One row object serves the whole walk. AftrVD carries over from one extent to the next, while
    // ID, DG and Size are overwritten before each append.
    json::Object row;
    row["ID"] = Integer(0);
    row["DG"] = Integer(0);
    row["AftrVD"] = String("-");
    row["Size"] = String("0 GB");
    Array* first = arrays->get(0);
    ArrayList<ArraySpaceInfo*>* extents = nullptr;
    int32_t status = first->getSpaceUsageInfo(&extents);
    debugLog(4, "CpShowFreeSpc::getfreespace - getSpaceUsageInfo retCode=%d", status);
    if (status != 0) return -1;
    // The list is this method's to free once the read succeeded. The held pointer releases the
    // list object on return, and the loop after the walk deletes the extents in it, so neither may
    // be used by the caller.
    std::unique_ptr<ArrayList<ArraySpaceInfo*>> held(extents);
    uint16_t blockSize = 0;
    VirtualDisk* vd = firstVd(group, arrays);
    // Without a VD the block size stays 0, which the size calculation below treats like 512.
    if (vd != nullptr) vd->getBlockSizeOfVd(&blockSize);
    int made = 0;
    if (extents != nullptr) {
        debugLog(4, "CpShowFreeSpc::getfreespace - ArraySpaceInfoList count=%d", extents->getCount());
        for (uint16_t i = 0; i < extents->getCount(); ++i) {
            ArraySpaceInfo* extent = extents->get(i);
            uint64_t usable = 0;
            if (extent == nullptr || first->getUsableSize(extent, &usable) != 0) continue;
            debugLog(4, "CpShowFreeSpc::getfreespace - spanFreeSpaceBlocks=%d  for index=%d", static_cast<int>(usable),
                     i);
            // An extent that belongs to a VD makes no row; it only leaves its target id for the
            // free extent that follows. For the order VD 3, free, free, the first free row shows
            // AftrVD 3 and the second shows "-".
            if (extent->getVd() != nullptr) {
                row["AftrVD"] = Integer(targetIdOf(extent->getVd()));
                continue;
            }
            // The usable size is that of one array, so it is multiplied by the number of arrays in
            // the group: 1,000 blocks in a group of two arrays count as 2,000. A total of 0 makes
            // no row and uses up no ID.
            uint64_t total = usable * arrays->getCount();
            if (total != 0) {
                // Blocks of 512 bytes are halved to get KB, so 2,097,152 blocks give 1,048,576 KB.
                // For other sizes the count is divided by 1024 first: 1,048,576 blocks of 4096
                // bytes give 1024 * 4096 = 4,194,304 KB.
                uint64_t kb = blockSize == 0 || blockSize == 512 ? total >> 1 : (total >> 10) * blockSize;
                row["ID"] = Integer(made);
                // EPD groups are skipped in the displayed numbers: the group at index 3 with one
                // EPD group before it is shown as DG 2.
                row["DG"] = Integer(index - epdGroupsBefore);
                row["Size"] = String(sizeTextKb(kb));
                rows.append(row);
                ++made;
            }
            row["AftrVD"] = String("-");
        }
        for (uint16_t i = 0; i < extents->getCount(); ++i) delete extents->get(i);
    }
    debugLog(3, "Exiting CpShowFreeSpc::getfreespace");
    return made;
}

int CpShowFreeSpc::getallfreespace(RaidManager* model, json::Array& rows) {
    debugLog(3, "Entering CpShowFreeSpc::getallfreespace");
    ArrayList<DiskGroup*>* groups = nullptr;
    if (model == nullptr || model->getDiskGroupList(&groups) != 0 || groups == nullptr) return 0;
    debugLog(4, "CpShowFreeSpc::getallfreespace DGList Count=%d", groups->getCount());
    int next = 1;
    uint16_t epd = 0;
    for (uint16_t i = 0; i < groups->getCount(); ++i) {
        ArrayList<Array*>* arrays = nullptr;
        // A group whose arrays cannot be read is passed over without raising epd, so the groups
        // after it keep the numbers their positions give them.
        if (groups->get(i) == nullptr || groups->get(i)->getArrayList(&arrays) != 0) continue;
        if (isEpdGroup(groups->get(i), arrays)) {
            ++epd;
            continue;
        }
        json::Array groupRows;
        // Both 0 and -1 add nothing, so one unreadable group does not stop the listing of the
        // others.
        if (getfreespace(model, groupRows, i, epd) > 0) appendRenumbered(groupRows, rows, &next);
    }
    debugLog(4, "CpShowFreeSpc::getallfreespace Freespace count=%d", next - 1);
    debugLog(3, "Exiting CpShowFreeSpc::getallfreespace");
    return next - 1;
}

int CpShowFreeSpc::getFreeSpaceForDgs(RaidManager* model, json::Array& rows, KeyValueQuery& options) {
    debugLog(3, "Entering CpShowFreeSpc::getFreeSpaceForDgs");
    if (options.count(TOKEN_OBJ_DG) == 0) return 0;
    // Only the first value is compared with the "all" token; when it matches, the remaining values
    // are not looked at.
    if (options.get(TOKEN_OBJ_DG, 0)->getUIntValue() == TOKEN_OBJ_ALL) return getallfreespace(model, rows);
    ArrayList<DiskGroup*>* groups = nullptr;
    if (model == nullptr || model->getDiskGroupList(&groups) != 0 || groups == nullptr) return 0;
    int next = 1;
    for (uint32_t n = 0; n < options.count(TOKEN_OBJ_DG); ++n) {
        int32_t wanted = options.get(TOKEN_OBJ_DG, n)->getSIntValue();
        uint16_t epd = 0;
        int32_t ordinary = 0;
        uint16_t index = groups->getCount();
        for (uint16_t i = 0; i < groups->getCount(); ++i) {
            ArrayList<Array*>* arrays = nullptr;
            if (groups->get(i) == nullptr || groups->get(i)->getArrayList(&arrays) != 0) continue;
            if (isEpdGroup(groups->get(i), arrays)) {
                ++epd;
            } else if (++ordinary == wanted + 1) {
                index = i;
                break;
            }
        }
        json::Array groupRows;
        if (getfreespace(model, groupRows, index, epd) > 0) appendRenumbered(groupRows, rows, &next);
    }
    debugLog(3, "Exiting CpShowFreeSpc::getFreeSpaceForDgs");
    return next - 1;
}

int CpShowFreeSpc::process(CpController* cpController, CmdObject* cmd) {
    debugLog(3, "Entering CpShowFreeSpc::process");
    // A model already set on this object is preferred over the one of the controller passed in.
    RaidManager* model = currentRaidManager != nullptr ? currentRaidManager : raidcp::modelOf(cpController);
    if (cmd == nullptr || model == nullptr) return setStatus(255, "");
    currentRaidManager = model;
    currentCpController = cpController;
    json::Array rows;
    int count = getallfreespace(model, rows);
    debugLog(4, "CpShowFreeSpc::process Count=%d", count);
    // Having no free space is not a failure: the answer is then a message with status 0 instead of
    // the table.
    if (!rows.empty()) {
        json::Object report;
        report["FREE SPACE DETAILS"] = rows;
        report["Total Slot Count"] = Integer(count);
        report[json::kLegacyMessage] = String(getFreeSpaceLegend());
        (*responseObject) = report;
    } else {
        handleOuput(0, "No FreeSpace found");
    }
    debugLog(3, "Exiting CpShowFreeSpc::process");
    return 0;
}
