// Base of the RAID-family processors: drive, VD and drive-group selection from the
// command's object options, and the rows of the "Detailed Status" table.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "base/ArrayList.h"
#include "base/List.h"
#include "dispatch/VWCliRootCp.h"

class CpController;
class DiskGroup;
class EnclSlotId;
class KeyValueQuery;
class PhysicalDevice;
class VirtualDisk;

// Sorts by enclosure device id, then slot, ascending: each comparison reads the enclosure and slot
// of the first drive, then of the second (getEnclSlot); a failed read sorts that drive first for
// the first and last for the second.
void sortDrivesByEnclSlot(ArrayList<PhysicalDevice*>* drives);

// The n-th value of an option kind read as 16 bits (0 when absent), and whether the first one
// is "all".
uint16_t value16(KeyValueQuery& options, uint16_t token, uint32_t n);
bool firstIsAll(KeyValueQuery& options, uint16_t token);
// The values of an option kind read as 16 bits, each once, in the order first given: an object
// named twice in one list is acted on once.
std::vector<uint16_t> distinctValues16(KeyValueQuery& options, uint16_t token);

// The common drive legend.
std::string getDriveLegend();

class DriveListCp : public VWCliRootCp {
public:
    // The drives named by the enclosure and slot options, from the current model's drive
    // list (which is left sorted by enclosure and slot). Absent drives and enclosures
    // become "Detailed Status" rows, or, with the error-counter option, entries of
    // missing (new EnclSlotId objects, the list's). 0, or -1 when nothing is usable; an
    // empty result has already printed "No drive found!". 250 when the controller answered
    // busy, the lists' status when the enclosure lists could not be read: that answer is printed,
    // and the caller returns the status.
    int extractDriveList(CpController* cpController, CmdObject* cmd, ArrayList<PhysicalDevice*>* out,
                         List<EnclSlotId*>* missing = nullptr);

    void addDriveStatusRow(const std::string& path, const std::string& message, int errorCode);
    void crtDtldStatusForLdOp(uint8_t ldNumber, const std::string& operation, int errorCode,
                              const std::string& errorText, json::Object& row, bool vdFlag, bool epdFlag);
    // 0 to go on; -1 when an answer has been printed.
    int validateVDorEPDList(CpController* cpController, KeyValueQuery& options, const std::string& operation,
                            bool* vdFlag, bool* allFlag);
    // 0 when the logical drive's kind is the one the user named; -1 (and a row unless
    // noRow) otherwise.
    int validateIsVDorEPD(VirtualDisk* vd, bool userAskedForVd, const std::string& operation, bool noRow,
                          uint16_t ldNumber, bool epdFlag);
    // The firmware status text of codes 1 to 254; empty otherwise.
    std::string getfwerrordescription(int code);
    int isVdInUsrList(VirtualDisk* vd, KeyValueQuery& options);
    int GivenPdsValid(KeyValueQuery& options);
    int GivenVdsValid(KeyValueQuery& options, bool vdFlag);
    int isDgInGivenDgList(uint16_t dg, KeyValueQuery& options);
    int isVdInGivenDgList(VirtualDisk* vd, KeyValueQuery& options);
    int isPdInGivenDgList(PhysicalDevice* pd, KeyValueQuery& options);
    void printResponse(const json::Object& status, const json::Object& data);

protected:
    // Records the command status: an empty text becomes succeeded (code 0), else the text an
    // earlier step recorded, the firmware description of the code, or failed; a given text
    // gives way to the firmware description. Returns code.
    int recordStatus(int code, const std::string& text, const std::string& succeeded, const std::string& failed);
    // The controller's enclosure device ids: every enclosure it reports (complete) and
    // the list in which an enclosure seen under two ids appears once (listed), from the
    // controller's external-enclosure list; -1 or the list's status when it can't be read.
    virtual int32_t getEnclosureIds(CpController* cpController, std::vector<uint16_t>* complete,
                                    std::vector<uint16_t>* listed);

    // The model's drive groups whose first VD is not an EPD, numbered from 0.
    std::vector<DiskGroup*> numberedGroups();
};
