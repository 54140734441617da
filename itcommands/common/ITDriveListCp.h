// Base of the IT-family drive processors: the drives a command's enclosure and slot options name,
// as device ids of the adapter's library drive list.
#pragma once

#include <cstdint>

#include "base/ArrayList.h"
#include "dispatch/DriveListCp.h"

class CmdObject;
class CpController;

class ITDriveListCp : public DriveListCp {
public:
    // The device ids the options name, in option order; absent drives and enclosures become
    // "Detailed Status" rows. 0; the library status of a list that cannot be read; -1 when the
    // drive list is empty or nothing matched (then "No drive found!" or "No Enclosure found." is
    // printed, except for an empty drive list). A named enclosure that is not found is a row and
    // does not change the result, whatever its place among the options.
    int qxExtractDriveList(CpController* cpController, CmdObject* cmd, ArrayList<unsigned short>* out);
    // The status a selection that found no drive answers with: the library status of a drive list
    // that could not be read (its failed read's), else -1.
    static int notFoundStatus(int listed) { return listed > 0 ? listed : -1; }
    // The library status of the enclosure's configuration read (whether it is an enclosure).
    static int GetEnclConfigInfo(uint8_t type, uint16_t enclId, uint32_t ctrlId);
};
