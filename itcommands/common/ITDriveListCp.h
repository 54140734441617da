// Base of the IT-family drive processors: the drives a command's enclosure and slot options name,
// as device ids of the adapter's library drive list.
#pragma once

#include <cstdint>
#include <string>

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
    // The status a command that acts on the drives it selects answers with when it found none: the
    // library status of a drive list that could not be read, else -1; also -1 where that names a
    // page read that failed (nothing was changed, as for a setting whose read failed).
    static int notFoundStatus(int listed);
    // What a selection that found no drive says: the read that failed the drive list where one
    // did ("the manufacturing page 7 read of controller 2 failed with status 0x4045"; it found
    // nothing out), else "No drive found!".
    static std::string notFoundText(int listed);
    // The library status of the enclosure's configuration read (whether it is an enclosure).
    static int GetEnclConfigInfo(uint8_t type, uint16_t enclId, uint32_t ctrlId);
};
