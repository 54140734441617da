// A drive group of a configuration snapshot: its arrays, capacities and free space.
#pragma once

#include <cstdint>
#include <string>

#include "base/ArrayList.h"
#include "model/DgData.h"
#include "model/RaidElement.h"

class Array;
namespace json {
class Array;
}  // namespace json

// Owner: the configuration snapshot (RmCfg). Owns its data object and its array list,
// not the arrays (the snapshot owns those too).
class DiskGroup : public RaidElement {
public:
    DiskGroup(DgData* data, Controller* controller) : RaidElement(data, controller) {}
    ~DiskGroup() override;
    static RaidElement* create(RaidElementData* data, Controller* controller);

    int32_t addArray(Array* array);
    // -1 when the group has no array list.
    int32_t getArrayList(ArrayList<Array*>** out);
    uint16_t getArrayCount() const;
    uint8_t isArrayMissing(uint16_t index);
    // Smallest size over the present arrays; 0 when none is present. A failed size read
    // is returned as the status, never as a size.
    int32_t getMinArraySize(uint64_t* out);
    // Minimum array size times the data drives of the array at the index.
    int32_t getArrayDataCapacity(uint16_t index, uint64_t* out);
    // Smallest present array capacity times the array count; 0 when no array is present.
    int32_t getDataCapacity(uint64_t* out);
    uint64_t getArrayFreeSpace(uint16_t index);
    uint64_t getFreeSpace();
    int32_t hasDriveWithFrnCfg(uint8_t* out);
    int32_t areAllVdsOptimal(uint8_t* out);
    // The first array that is present, and its first VD; null when there is none.
    Array* getFirstPresentArray();

    static const char* getCachePolicyText(uint8_t policy);
    // The legend of the topology table, in the wording in use.
    static std::string getLegend();
    std::string getNumberOfSpansText();
    // Appends the group's rows of the topology table to rows; dgNumber fills the DG column. The
    // foreign views set foreign (and pass their configuration index, which the table does not
    // use); the SSD-cache view sets ssdCacheView. A missing list ends the table early. A read the
    // rows are made of that fails shows nothing of its own: a first VD that could not be read
    // gives the group no rows, a drive or spare whose record could not be read no row; the status
    // of the first such read is returned, else 0.
    int32_t getTopologyInfo(json::Array& rows, uint8_t dgNumber, uint8_t ssdCacheView, uint8_t foreignIndex,
                            uint8_t foreign);

private:
    ArrayList<Array*>* arrays = nullptr;
};
