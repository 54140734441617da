// Look-ups by key without walking the lists: while a handler that only reads runs, the
// controller's drives, enclosures, arrays, LDs, spares, array members and foreign drives answer
// from an index built at its first look-up, and records built from them are kept. The index is
// kept for the next such handler and dropped whenever anything else may have changed the state.
#pragma once

#include <cstdint>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "firmware/ConfigData.h"
#include "firmware/PdInfo.h"

#include "platform/simhost/SimHost.h"

namespace simfw {

using simhost::json;

struct CtrlIndex {
    // Key to the first item of the list that carries it.
    std::unordered_map<uint64_t, json*> drives, enclosures, arrays, lds, spares;
    // Device id to the first array holding the drive as a present member, and to its row there.
    std::unordered_map<uint64_t, json*> memberArrays, memberRows;
    // References of the arrays an LD exposed as a JBOD lies on.
    std::unordered_set<uint64_t> exposedArrays;
    // Drives a foreign configuration names.
    std::unordered_set<uint32_t> foreignDrives;
    // Drives by the device id of the enclosure they are in (0xFFFF: none).
    std::unordered_map<uint64_t, unsigned> drivesPerEnclosure;
    // Records answered while the state stands: drive info by device id, and whole records.
    std::unordered_map<uint32_t, _VX_PD_INFO> pdInfos;
    // LD configurations by the LD's place in the controller's list.
    std::unordered_map<size_t, VX_LD_CONFIG> ldConfigs;
    std::vector<uint8_t> records[2];
    bool recordBuilt[2] = {false, false};
    // Whether the drives' ports show as a nibble: -1 until asked.
    int8_t portsAsNibble = -1;
};

// The whole records an index keeps.
enum KeptRecord { kConfigRecord, kDriveListRecord };

// The reads of one handler on its controller; the handler must change no list and no key.
class IndexedReads {
public:
    explicit IndexedReads(json& ctrl);
    ~IndexedReads();
    IndexedReads(const IndexedReads&) = delete;
    IndexedReads& operator=(const IndexedReads&) = delete;
};

// The index of the controller whose reads are indexed now; null for any other object.
CtrlIndex* indexOf(const json& ctrl);

// The record `build` makes of the controller: the one kept in its index, else one built into
// `scratch`.
template <class Build>
const std::vector<uint8_t>& keptRecord(const json& ctrl, KeptRecord which, std::vector<uint8_t>* scratch, Build build);

// The state may have changed: every index goes.
void dropIndexes();

// The item's key member as a number; false when the item has none.
bool keyOf(const json& item, const char* member, uint64_t* key);

// The item of the index with the key, or null.
json* indexed(const std::unordered_map<uint64_t, json*>& index, uint64_t key);

template <class Build>
const std::vector<uint8_t>& keptRecord(const json& ctrl, KeptRecord which, std::vector<uint8_t>* scratch, Build build) {
    CtrlIndex* x = indexOf(ctrl);
    if (x == nullptr) {
        *scratch = build();
        return *scratch;
    }
    if (!x->recordBuilt[which]) {
        x->records[which] = build();
        x->recordBuilt[which] = true;
    }
    return x->records[which];
}

}  // namespace simfw
