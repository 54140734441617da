// The expand command: one reconstruction request per VD in scope, told as a percentage of the
// free space the VD can grow into.
#include <memory>

#include "command/KeyValueQuery.h"
#include "commands/vd/ExpandVdCp.h"
#include "document/OemTerminology.h"
#include "firmware/FwStatus.h"
#include "log/DebugLog.h"
#include "model/Adapter.h"
#include "model/Array.h"
#include "model/ArraySpaceInfo.h"
#include "model/RaidManager.h"
#include "model/Span.h"
#include "model/VirtualDisk.h"

namespace {

// Starts a reconstruction that enlarges each VD in scope by the requested size, at most one per
// VD. The size is checked once for the whole command; then each VD's spans are tried in turn until
// one sends the request or refuses it. For that span the code measures the free extent and what
// array expansion would add, compares the request with both, and turns it into a percentage for
// startRecons. Refusals become detailed status rows and started expansions become table rows, so
// one command can produce both.
const int32_t kNoFreeExtent = 13;

uint64_t saturatingSub(uint64_t a, uint64_t b) { return a > b ? a - b : 0; }
// The complement of b is the largest value that can still be added to it, so the test catches an
// overflow before it happens and yields the maximum instead.
uint64_t saturatingAdd(uint64_t a, uint64_t b) { return a > ~b ? ~uint64_t(0) : a + b; }

}  // namespace

int ExpandVdCp::process_expand(KeyValueQuery& options) {
    debugLog(3, "Entering ExpandVdCp::process_expand");
    uint8_t count = 0;
    int result = 0;
    if (!begin(&count, &result)) return result;
    int32_t status = 0;
    if (count == 0) return setResult(-1, "Controller has no VD");
    KeyValue* sizeOption = options.get(TOKEN_SIZE, 0);
    // A missing, zero or negative size ends up as 0 and is turned down before any VD is touched.
    // The value counts 512-byte blocks, which is why halving it gives KB.
    const int64_t typed = sizeOption != nullptr ? sizeOption->getLongLongValue() : 0;
    const uint64_t r512 = typed > 0 ? static_cast<uint64_t>(typed) : 0;
    if (r512 == 0) return setResult(-1, "Online Capacity Expansion with size zero is not needed");
    const bool expandArray = options.count(TOKEN_EXPANDARRAY) > 0;
    bool all = false;
    ArrayList<VirtualDisk*>* vds = vdList(options, &all);
    bool failed = false;
    json::Array table;

    for (uint16_t v = 0; vds != nullptr && v < vds->getCount(); ++v) {
        VirtualDisk* vd = vds->get(v);
        if (vd == nullptr || !inScope(vd, options, all)) continue;
        const uint8_t id = targetIdOf(vd);
        // Records the refusal only; leaving the span loop or going on to the next VD is up to the
        // code that calls it.
        auto refuse = [&](const std::string& text) {
            addStatusRow(id, text);
            failed = true;
        };
        // An EPD has no array of its own to grow into.
        if (vd->isVolumeEPD()) {
            if (!all) refuse("Invalid VD number");
            continue;
        }
        json::Object row;
        row["VD"] = json::Integer(id);
        row["Size"] = json::String("-");
        for (const char* member : {"FreSpc", "ReqSize", "AbsUsrSz", "%FreSpc", "NewSize", "Status"})
            row[member] = json::String("-");
        json::Object info;
        if (vd->getVdInfo(info) == 0 && info.find("Size") != info.end()) row["Size"] = info["Size"];
        row["ReqSize"] = json::String(sizeOrDash(r512 >> 1));
        uint8_t valid = 0;
        if (vd->isVdValidToStartRecon(&valid) != 0 || valid != 1) {
            refuse("Expansion not possible");
            continue;
        }
        uint16_t blockSize = 0;
        vd->getBlockSizeOfVd(&blockSize);
        // A block below 512 bytes cannot hold the request's 512-byte blocks.
        if (blockSize != 0 && blockSize < 512) {
            refuse("Expansion not possible");
            continue;
        }
        ArrayList<Span*>* spans = nullptr;
        if (vd->getSpanList(&spans) != 0) spans = nullptr;
        // One reconstruction grows the whole VD: the first span that can take the request sends it.
        for (uint16_t s = 0; spans != nullptr && s < spans->getCount(); ++s) {
            Array* array = nullptr;
            Span* span = spans->get(s);
            if (span == nullptr || span->getArray(&array) != 0 || array == nullptr) continue;
            uint8_t missing = 1;
            status = array->isMissing(&missing);
            if (status != 0) return status;
            if (missing) continue;
            ArrayList<ArraySpaceInfo*>* freeList = nullptr;
            status = array->getFreeSpaceList(&freeList);
            if (status != 0) freeList = nullptr;
            std::unique_ptr<ArrayList<ArraySpaceInfo*>, int (*)(ArrayList<ArraySpaceInfo*>*)> owned(
                freeList, &ExpandVdCp::deleteArrSpInfoList);
            // Without expandarray this status settles the matter for the VD. With it the walk goes
            // on without a list, so u stays 0 and all the space must come from growing the array.
            if (status == kNoFreeExtent && !expandArray) {
                refuse("OCE Not possible");
                break;
            }
            const uint16_t k = freeList != nullptr ? freeList->getCount() : 0;
            // The last extent is the one to grow into and gives u. With two or more, the first
            // gives f, which counts as occupied; a single extent leaves f at 0.
            uint64_t u = 0, f = 0;
            if (k >= 2 && array->getUsableSize(freeList->get(0), &f) != 0) continue;
            if (k >= 1) {
                if (array->getUsableSize(freeList->get(k - 1), &u) != 0) continue;
                row["NoArrExp"] = json::String(sizeOrDash(toKb(u, blockSize)));
            } else {
                json::Object::iterator old = row.find("NoArrExp");
                if (old != row.end()) row.erase(old);
            }
            // Frees the list before the array is resized; freeList must not be read after this,
            // and k, u and f already hold what was needed.
            owned.reset();
            bool grows = false;
            uint64_t x = 0, held = 0, capacity = 0;
            if (!arrayGrowth(vd, array, &grows, &capacity, &held)) return -1;
            // With capacity 10000, held 6000, f 500 and u 1500, expansion adds 2000 and reachable
            // becomes 3500. Saturating keeps a capacity below the sum from wrapping to a huge
            // gain.
            if (grows) x = saturatingSub(capacity, saturatingAdd(saturatingAdd(held, f), u));
            // Converts to the VD's own blocks, rounding down: 8000 blocks of 512 bytes are 1000
            // blocks of 4096. The earlier check on blockSize keeps the divisor from being 0.
            const uint64_t r = blockSize != 0 ? r512 / (blockSize >> 9) : r512;
            const uint64_t reachable = saturatingAdd(u, x);
            // With u 1500 and reachable 3500, a request of 3000 passes only with expandarray and
            // is otherwise refused with a hint to use it; 4000 is refused either way.
            if (r > u) {
                if (!expandArray && reachable >= r) {
                    refuse("Insufficient Space, expand array to get the additional space");
                    break;
                }
                if (reachable < r) {
                    refuse("Insufficient Space");
                    break;
                }
            }
            uint64_t t = u;
            if (expandArray) {
                // Comes after the space test, so a request that is too large even for the grown
                // array does not resize it.
                if (array->updateSize() != 0) {
                    refuse("Array Expansion Failed");
                    break;
                }
                t = reachable;
            }
            // A request below one of the VD's blocks asks for nothing.
            if (r == 0) {
                refuse("Online Capacity Expansion with size zero is not needed");
                break;
            }
            if (t == 0) {
                refuse("Insufficient Space");
                break;
            }
            uint8_t level = 0;
            vd->getPrl(&level);
            ArrayList<PhysicalDevice*>* drives = nullptr;
            if (array->getPdList(&drives) != 0 || drives == nullptr) break;
            // percentOf needs t above 0 and r no larger than t; the tests above have established
            // both.
            const uint8_t p = percentOf(r, t);
            // The level is the VD's present one and the drives are those its array already has, so
            // the request changes neither.
            status = vd->startRecons(level, 0, drives, p);
            if (status != 0) {
                refuse(getfwerrordescription(status));
                break;
            }
            uint64_t data = 0;
            vd->getDataSizeInBlocks(&data);
            // Gives the space actually claimed, after rounding to a percent. Splitting t avoids
            // overflow in the product: for p 26 and t 12345 it is 3198 + 11 = 3209.
            const uint64_t a = static_cast<uint64_t>(p) * (t / 100) + static_cast<uint64_t>(p) * (t % 100) / 100;
            const uint64_t newSize = saturatingAdd(data, a);
            // Shifting before multiplying keeps the product small, at the cost of dropping blocks
            // beyond the last full 1024.
            const uint64_t newKb = (blockSize == 0 || blockSize == 512) ? newSize >> 1 : (newSize >> 10) * blockSize;
            row["FreSpc"] = json::String(sizeOrDash(toKb(t, blockSize)));
            row["%FreSpc"] = json::Integer(p);
            row["AbsUsrSz"] = json::String(sizeOrDash(toKb(a, blockSize)));
            row["NewSize"] = json::String(sizeOrDash(newKb));
            table.append(row);
            break;
        }
    }

    if (!all && addNotFoundRows(options)) failed = true;
    if (!table.empty()) {
        (*responseObject)["EXPANSION RESULT"] = table;
        (*responseObject)["Legacy Message"] = json::String(
            "VD=Virtual Drive/Logical Drive | Size - Current VD size | FreSpc - Freespace available before "
            "expansion\nReqSize - Requested Size | %FreSpc - Requested expansion size in % of available free "
            "space\nAbsUsrSz - User size rounded to nearest % | NoArrExp - Without Array Expansion\n");
    } else if (isOemTerminology()) {
        (*responseObject)["Legacy Message"] = json::String("DG=Array|VD=Logical Drive|Size=Current LD size");
    }
    // The empty text leaves the wording to setResult, and the reasons for single VDs are in their
    // status rows.
    if (failed) return setResult(-1, "");
    debugLog(3, "Exiting ExpandVdCp::process_expand");
    return setResult(0, "");
}
