// The per-controller index of the state's lists, built once and kept while the state stands.
#include "platform/simfw/Index.h"

#include <memory>
#include <utility>
#include <vector>

#include "platform/simfw/ForeignModel.h"
#include "platform/simfw/Members.h"

namespace simfw {

namespace {

// Answers look-ups by key from hash maps of raw pointers into the controller's JSON. An
// IndexedReads object opens a window on one controller; the first indexOf in it finds that
// controller's entry or builds one, and later calls return the cached pointer. Closing the window
// keeps the entry for the next one, until dropIndexes clears them all.
struct Entry {
    const json* ctrl;
    // Held by pointer so that windowIndex stays valid when the vector grows and moves its entries.
    std::unique_ptr<CtrlIndex> index;
};

// The controllers indexed since the state last changed (a run has a handful).
std::vector<Entry> built;
json* windowCtrl = nullptr;
// Null until the window's first look-up.
CtrlIndex* windowIndex = nullptr;

json* listIn(json& object, const char* list) {
    if (!object.is_object()) return nullptr;
    const auto it = object.find(list);
    return it != object.end() && it->is_array() ? &*it : nullptr;
}

void indexList(json& ctrl, const char* list, const char* member, std::unordered_map<uint64_t, json*>* out) {
    json* items = listIn(ctrl, list);
    if (items == nullptr) return;
    out->reserve(items->size());
    for (json& item : *items) {
        uint64_t key;
        // emplace ignores a key already present, so the first of two items with the same key wins.
        if (keyOf(item, member, &key)) out->emplace(key, &item);
    }
}

bool isMissing(const json& entry) { return entry.contains("missing") && entry["missing"] == true; }

std::unique_ptr<CtrlIndex> build(json& ctrl) {
    std::unique_ptr<CtrlIndex> x(new CtrlIndex);
    indexList(ctrl, "drives", "deviceId", &x->drives);
    indexList(ctrl, "enclosures", "deviceId", &x->enclosures);
    indexList(ctrl, "arrays", "ref", &x->arrays);
    indexList(ctrl, "logicalDrives", "targetId", &x->lds);
    indexList(ctrl, "spares", "deviceId", &x->spares);
    if (json* arrays = listIn(ctrl, "arrays"))
        for (json& a : *arrays)
            if (json* members = listIn(a, "drives"))
                for (json& e : *members)
                    if (!isMissing(e)) {
                        const uint64_t id = num(e, "deviceId", 0xFFFF);
                        // The row is stored only if the array was, so both maps describe the same
                        // membership.
                        if (x->memberArrays.emplace(id, &a).second) x->memberRows.emplace(id, &e);
                    }
    if (json* lds = listIn(ctrl, "logicalDrives"))
        for (json& ld : *lds)
            if ((num(ld, "flashVd") & 0x04) != 0)
                if (json* spans = listIn(ld, "spans"))
                    for (const json& span : *spans) x->exposedArrays.insert(num(span, "array", 0xFFFF));
    for (uint32_t id : foreignDriveIds(ctrl)) x->foreignDrives.insert(id);
    // operator[] starts a new count at zero: three drives in enclosure 32 give 32 -> 3.
    if (json* drives = listIn(ctrl, "drives"))
        for (const json& d : *drives) ++x->drivesPerEnclosure[num(d, "enclosure", 0xFFFF)];
    return x;
}

}  // namespace

IndexedReads::IndexedReads(json& ctrl) {
    windowCtrl = &ctrl;
    windowIndex = nullptr;
}

// Windows don't nest: an inner one's end closes the outer one too, and indexOf then returns null.
IndexedReads::~IndexedReads() {
    windowCtrl = nullptr;
    windowIndex = nullptr;
}

CtrlIndex* indexOf(const json& ctrl) {
    // Compares addresses, so an equal copy of the controller gets null.
    if (windowCtrl == nullptr || &ctrl != windowCtrl) return nullptr;
    if (windowIndex != nullptr) return windowIndex;
    for (Entry& e : built)
        if (e.ctrl == windowCtrl) return windowIndex = e.index.get();
    built.push_back(Entry{windowCtrl, build(*windowCtrl)});
    return windowIndex = built.back().index.get();
}

// Pointers got from indexOf dangle after this; an open window stays open and rebuilds at its next
// look-up.
void dropIndexes() {
    built.clear();
    windowIndex = nullptr;
}

bool keyOf(const json& item, const char* member, uint64_t* key) {
    const json* found = simcore::findMember(item, member);
    return found != nullptr && simhost::readNumber(*found, key);
}

json* indexed(const std::unordered_map<uint64_t, json*>& index, uint64_t key) {
    const auto it = index.find(key);
    return it != index.end() ? it->second : nullptr;
}

}  // namespace simfw
