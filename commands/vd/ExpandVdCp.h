// /cx/vx show expansion and /cx/vx expand size=<size> [expandarray]: online capacity expansion
// of VDs into the free space of their arrays, without adding drives.
#pragma once

#include <cstdint>
#include <string>

#include "base/ArrayList.h"
#include "command/TokenIds.h"
#include "commands/vd/LdCpFrame.h"

class ArraySpaceInfo;
class Array;
class VirtualDisk;

class ExpandVdCp : public LdCpFrame<ExpandVdCp> {
public:
    explicit ExpandVdCp(uint16_t) {}

    // Sets the command's result and Description; returns code.
    int setResult(int code, std::string text);
    static int deleteArrSpInfoList(ArrayList<ArraySpaceInfo*>* list);

    // Sizes in a VD's blocks of blockSize bytes (0: not known) as KB.
    static uint64_t toKb(uint64_t blocks, uint16_t blockSize);
    // The size text of a KB value; "-" for 0.
    static std::string sizeOrDash(uint64_t kb);
    // The capacity an array grown to its smallest drive gives a VD of level prl with n drives per
    // span; false for a level without such a rule.
    static bool arrayExpansionCapacity(uint8_t prl, uint8_t drivesPerSpan, uint64_t minPdSize, uint64_t* capacity);
    // Whether the VD's array can still grow to its smallest drive (*grows); if so, the capacity
    // the grown array offers and the VD's data size, in blocks. False when the level gives none.
    static bool arrayGrowth(VirtualDisk* vd, Array* array, bool* grows, uint64_t* capacity, uint64_t* data);
    // The request as a whole percent of the free space, rounded up (free > 0, request <= free).
    static uint8_t percentOf(uint64_t request, uint64_t freeSpace);

protected:
    int run(CpController* cp, CmdObject* cmd) override;

private:
    // The capability and the VD count both commands need; false with the result when either fails.
    bool begin(uint8_t* count, int* result);
    int process_show(KeyValueQuery& options);
    int process_expand(KeyValueQuery& options);
    // The model's VD list (null when it cannot be had) and whether the command names all VDs.
    ArrayList<VirtualDisk*>* vdList(KeyValueQuery& options, bool* all);
    // The VD is in the command's scope.
    bool inScope(VirtualDisk* vd, KeyValueQuery& options, bool all);
    // Appends {"VD", "Status"} to the Detailed Status.
    void addStatusRow(uint8_t vd, const std::string& status);
    // The Not Found rows of the list form; true when one was added.
    bool addNotFoundRows(KeyValueQuery& options);
};
