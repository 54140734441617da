// The expansion processor: its dispatch, results, shared arithmetic and the show command.
#include "commands/vd/ExpandVdCp.h"

#include <limits>
#include <memory>

#include "command/CmdObject.h"
#include "command/KeyValueQuery.h"
#include "document/OemTerminology.h"
#include "document/SizeText.h"
#include "log/DebugLog.h"
#include "model/Adapter.h"
#include "model/Array.h"
#include "model/ArraySpaceInfo.h"
#include "model/RaidLevelTable.h"
#include "model/RaidManager.h"
#include "model/Span.h"
#include "model/VirtualDisk.h"

namespace {

// Reports how far VDs can grow into the free space of their arrays, and holds the arithmetic and
// result handling that the show and expand commands share. The run method picks one of the two;
// both call begin first, fetch the VD list, filter it with inScope and, when VDs were named,
// finish with addNotFoundRows. Outcomes travel by two routes: table rows go into the response
// object, while VDs that are refused or not found get a detailed status row. At the end setResult
// settles the code and its text.
const uint64_t kU64Max = std::numeric_limits<uint64_t>::max();

// A dash stands in both when the info call fails and when it yields no Size member, so the table
// column is filled either way.
std::string sizeTextOfInfo(VirtualDisk* vd) {
    json::Object info;
    if (vd->getVdInfo(info) != 0) return "-";
    json::Object::const_iterator it = info.find("Size");
    if (it == info.end()) return "-";
    const json::String& size = it->element;
    return size.getValue();
}

}  // namespace

// Two 512-byte blocks make one KB, so 2048 blocks give 1024 KB and an odd last block is dropped.
// With 4096-byte blocks the factor is 4, and 1000 blocks give 4000 KB.
uint64_t ExpandVdCp::toKb(uint64_t blocks, uint16_t blockSize) {
    if (blockSize == 0 || blockSize == 512) return blocks >> 1;
    return blocks * (blockSize >> 10);
}

// Growth is possible while the size used per drive is below that of the smallest drive. When it is
// not, the method returns true without writing capacity or data, so callers must set both to 0
// beforehand, as process_show and process_expand do.
bool ExpandVdCp::arrayGrowth(VirtualDisk* vd, Array* array, bool* grows, uint64_t* capacity, uint64_t* data) {
    uint64_t perDrive = 0, minPd = 0;
    array->getSize(&perDrive);
    array->getMinPdSize(&minPd);
    *grows = perDrive < minPd;
    if (!*grows) return true;
    uint8_t prl = 0, n = 0;
    vd->getPrl(&prl);
    vd->getNumDrivesPerSpan(&n);
    vd->getDataSizeInBlocks(data);
    return arrayExpansionCapacity(prl, n, minPd, capacity);
}

std::string ExpandVdCp::sizeOrDash(uint64_t kb) { return kb == 0 ? "-" : sizeTextKb(kb); }

// False is kept for a level without a rule, and both commands then end with -1. Too few drives is
// an ordinary answer: true with a capacity of 0.
bool ExpandVdCp::arrayExpansionCapacity(uint8_t prl, uint8_t n, uint64_t m, uint64_t* capacity) {
    const RaidRule rule = RaidLevelTable::rule(prl, RaidLevelTable::kConfigured);
    if (!rule.takes()) return false;
    // Fewer drives than the parity needs leave nothing.
    if (!rule.capacity(m, n, capacity)) *capacity = 0;
    return true;
}

// Rounding up keeps the percentage from covering less than was asked: 250 of 1000 gives exactly
// 25, while 251 gives 25 with a remainder and becomes 26.
uint8_t ExpandVdCp::percentOf(uint64_t request, uint64_t freeSpace) {
    // request * 100 stays exact while it fits; beyond, a percent of the free space is large enough.
    uint64_t p, rest;
    if (request <= kU64Max / 100) {
        p = request * 100 / freeSpace;
        rest = request * 100 % freeSpace;
    } else {
        // This cannot be zero: the request is above a hundredth of the 64-bit range here, and the
        // free space is at least as large as the request.
        const uint64_t onePercent = freeSpace / 100;
        p = request / onePercent;
        rest = request % onePercent;
    }
    // Capping comes before rounding, and the test for 99 keeps a full request at 100. Asking for
    // all of the free space can leave a remainder here, because onePercent was rounded down.
    if (p > 100) p = 100;
    if (p <= 99 && rest != 0) ++p;
    return static_cast<uint8_t>(p);
}

// A success keeps the given text or gets a default. For a failing code, a firmware description of
// that code replaces a given text if there is one. With no text, a recorded error comes first,
// then the firmware description, then a fixed sentence.
int ExpandVdCp::setResult(int code, std::string text) {
    if (code == 0) {
        if (text.empty()) text = "expansion operation succeeded";
    } else if (text.empty()) {
        if (lastErrorCode != 0 && !errorText->empty()) {
            text = *errorText;
        } else {
            text = getfwerrordescription(code);
            if (text.empty()) text = "expansion operation failed";
        }
    } else {
        const std::string fw = getfwerrordescription(code);
        if (!fw.empty()) text = fw;
    }
    setError(code, text);
    return code;
}

// Frees the elements as well as the list, which the caller of getFreeSpaceList owns. It is static
// and returns an int so that it can serve as the deleter of a unique_ptr.
int ExpandVdCp::deleteArrSpInfoList(ArrayList<ArraySpaceInfo*>* list) {
    debugLog(3, "Entering ExpandVdCp::deleteArrSpInfoList");
    if (list == nullptr) return 0;
    for (uint16_t i = 0; i < list->getCount(); ++i) delete list->get(i);
    delete list;
    return 0;
}

bool ExpandVdCp::begin(uint8_t* count, int* result) {
    RaidManager* model = currentRaidManager;
    Adapter* adapter = nullptr;
    uint8_t supported = 0;
    // The order matters: each test guards the pointer that the next one uses, and a failed query
    // counts the same as an adapter without the capability.
    if (model == nullptr || model->getAdapter(&adapter) != 0 || adapter == nullptr ||
        adapter->isOCEwithNoDriveAdditionSupported(&supported) != 0 || supported != 1) {
        *result = setResult(-1, "Online Capacity Expansion without adding drives is not supported");
        return false;
    }
    const int32_t status = model->getVdCount(count);
    if (status != 0) {
        handleOuput(-1, fwTextOr(status, "Get VD Count Failed"));
        *result = -1;
        return false;
    }
    return true;
}

int ExpandVdCp::run(CpController*, CmdObject* cmd) {
    debugLog(3, "Entering ExpandVdCp::process");
    KeyValueQuery options(cmd->getKeyValueList());
    return options.count(TOKEN_SHOW) > 0 ? process_show(options) : process_expand(options);
}

// Only the first VD value decides whether all is meant. On failure the list is null, and the
// callers' loops then run no pass at all.
ArrayList<VirtualDisk*>* ExpandVdCp::vdList(KeyValueQuery& options, bool* all) {
    KeyValue* first = options.get(TOKEN_OBJ_VD, 0);
    *all = first != nullptr && first->getUIntValue() == TOKEN_OBJ_ALL;
    ArrayList<VirtualDisk*>* vds = nullptr;
    if (currentRaidManager == nullptr || currentRaidManager->getVdList(&vds) != 0) return nullptr;
    return vds;
}

bool ExpandVdCp::inScope(VirtualDisk* vd, KeyValueQuery& options, bool all) {
    return all || isVdInUsrList(vd, options) == 1;
}

void ExpandVdCp::addStatusRow(uint8_t vd, const std::string& status) {
    json::Object row;
    row["VD"] = json::Integer(vd);
    row["Status"] = json::String(status);
    detailedStatusRows->append(row);
}

// Goes by the numbers the user typed, because a walk over the model's list never meets a VD that
// does not exist. A missing number typed twice gets two rows.
bool ExpandVdCp::addNotFoundRows(KeyValueQuery& options) {
    bool added = false;
    RaidManager* model = currentRaidManager;
    for (uint32_t i = 0; i < options.count(TOKEN_OBJ_VD); ++i) {
        const uint32_t number = options.get(TOKEN_OBJ_VD, i)->getUIntValue();
        if (model == nullptr || model->isTargetIdInUse(static_cast<uint8_t>(number), 0) != 1) {
            addStatusRow(static_cast<uint8_t>(number), "Not Found");
            added = true;
        }
    }
    return added;
}

int ExpandVdCp::process_show(KeyValueQuery& options) {
    debugLog(3, "Entering ExpandVdCp::process_show");
    showDetailedStatus = true;
    uint8_t count = 0;
    int result = 0;
    if (!begin(&count, &result)) return result;
    debugLog(4, "ExpandVdCp::process_show - LD Count:%d", count);
    // Nothing to show counts as success, whereas the expand command treats the same count as a
    // failure.
    if (count == 0) return setResult(0, "No VDs have been configured");
    bool all = false;
    ArrayList<VirtualDisk*>* vds = vdList(options, &all);
    bool failed = false;
    json::Array table;

    for (uint16_t v = 0; vds != nullptr && v < vds->getCount(); ++v) {
        VirtualDisk* vd = vds->get(v);
        if (vd == nullptr) continue;
        const uint8_t id = targetIdOf(vd);
        json::Object row;
        row["VD"] = json::Integer(id);
        if (vd->isVolumeEPD()) {
            // An EPD is left out silently under all, but naming one is an error.
            if (!all && inScope(vd, options, all)) {
                addStatusRow(id, "Invalid VD number");
                failed = true;
            }
            continue;
        }
        if (!inScope(vd, options, all)) continue;
        row["Size"] = json::String(sizeTextOfInfo(vd));
        row["OCE"] = json::String("-");
        row["NoArrExp"] = json::String("-");
        row["WithArrExp"] = json::String("-");
        row["Status"] = json::String("-");
        uint8_t valid = 0;
        // A VD that cannot start a reconstruction gets a single row with N, and its spans are not
        // examined.
        if (vd->isVdValidToStartRecon(&valid) != 0 || valid != 1) {
            row["OCE"] = json::String("N");
            table.append(row);
            continue;
        }
        ArrayList<Span*>* spans = nullptr;
        if (vd->getSpanList(&spans) != 0) spans = nullptr;
        // From here there is one row per span. The row object is reused, so both sizes are reset
        // to keep one span's figures out of the next.
        for (uint16_t s = 0; spans != nullptr && s < spans->getCount(); ++s) {
            row["NoArrExp"] = json::String("-");
            row["WithArrExp"] = json::String("-");
            Array* array = nullptr;
            Span* span = spans->get(s);
            if (span == nullptr || span->getArray(&array) != 0 || array == nullptr) continue;
            uint64_t s0 = 0, sn = 0;
            span->getStartBlock(&s0);
            span->getNumBlocks(&sn);
            ArrayList<ArraySpaceInfo*>* freeList = nullptr;
            if (array->getFreeSpaceList(&freeList) != 0) freeList = nullptr;
            // Releases the free list on every way out of this pass, including the continue and
            // return statements below.
            std::unique_ptr<ArrayList<ArraySpaceInfo*>, int (*)(ArrayList<ArraySpaceInfo*>*)> owned(
                freeList, &ExpandVdCp::deleteArrSpInfoList);
            const uint16_t k = freeList != nullptr ? freeList->getCount() : 0;
            bool after = false;
            if (k > 0) {
                if (s0 == 0) {
                    after = true;
                } else {
                    // A span starting at block 1000 with 500 blocks ends at 1500: a free extent
                    // starting at 1500 lies after it and counts, one starting at 200 does not.
                    const uint64_t end = s0 + sn;
                    for (uint16_t e = 0; e < k && !after; ++e) after = freeList->get(e)->getStartBlock() >= end;
                }
            }
            if (!after) row["OCE"] = json::String("N");
            uint8_t missing = 1;
            if (array->isMissing(&missing) != 0 || missing) continue;
            uint16_t blockSize = 0;
            vd->getBlockSizeOfVd(&blockSize);
            uint64_t usable = 0, firstUsable = 0;
            if (k == 1) {
                if (array->getUsableSize(freeList->get(0), &usable) != 0) continue;
                if (after) {
                    row["OCE"] = json::String("Y");
                    row["NoArrExp"] = json::String(sizeOrDash(toKb(usable, blockSize)));
                } else {
                    // A lone extent in front of the span gives no growth without array expansion;
                    // it is remembered only to be deducted from the gain below.
                    firstUsable = usable;
                }
            } else if (k >= 2) {
                // With several extents only the first and the last matter: the last is offered for
                // growth, the first is deducted below.
                if (array->getUsableSize(freeList->get(0), &firstUsable) != 0 ||
                    array->getUsableSize(freeList->get(k - 1), &usable) != 0)
                    continue;
                row["OCE"] = json::String("Y");
                row["NoArrExp"] = json::String(sizeOrDash(toKb(usable, blockSize)));
            }
            bool grows = false;
            uint64_t data = 0, capacity = 0;
            if (!arrayGrowth(vd, array, &grows, &capacity, &data)) return -1;
            if (grows) {
                // Less capacity than the VD already holds gives nothing.
                const uint64_t taken = data + firstUsable;
                // With capacity 10000, data 6000 and a first extent of 1000, the gain is 3000
                // blocks. The space shown under NoArrExp is not deducted, so WithArrExp includes
                // it.
                const uint64_t gain = capacity > taken ? capacity - taken : 0;
                row["WithArrExp"] = json::String(sizeOrDash(toKb(gain, blockSize)));
                row["OCE"] = json::String("Y");
            }
            table.append(row);
        }
    }

    if (!all && addNotFoundRows(options)) failed = true;
    if (!table.empty()) {
        (*responseObject)["EXPANSION INFORMATION"] = table;
        (*responseObject)["Legacy Message"] = json::String(
            isOemTerminology() ? "OCE - Online Capacity Expansion | WithArrExp - With Array Expansion \n "
                                 "VD=Virtual Drive/Logical Drive | NoArrExp - Without Array Expansion\n"
                               : "OCE - Online Capacity Expansion | WithArrExp - With Array Expansion \n VD=Virtual "
                                 "Drive | NoArrExp - Without Array Expansion\n");
    }
    // The table is already in the response, so VDs that could be listed are still shown when
    // others failed.
    if (failed) return setResult(-1, "None");
    debugLog(3, "Exiting ExpandVdCp::process_show");
    // The text None is passed because an empty one would be replaced by the sentence about a
    // succeeded expansion.
    return setResult(0, table.empty() ? "No VDs have been configured" : "None");
}
