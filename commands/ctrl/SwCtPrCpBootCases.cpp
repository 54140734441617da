// Property cases of the boot device and the copy-back switches.
#include <cstdio>
#include <string>

#include "base/ArrayList.h"
#include "commands/ctrl/PropertyShow.h"
#include "dispatch/RaidCpAccess.h"
#include "document/Resource.h"
#include "model/Adapter.h"
#include "model/PhysicalDevice.h"
#include "model/RaidElementId.h"
#include "model/RaidManager.h"
#include "model/VirtualDisk.h"

namespace ctrlprops {

namespace {

// Start value for the enclosure id: if it is still there after the query, the drive is shown by
// its slot alone.
const uint16_t kNoEnclosure = 0xFFFF;
const uint16_t kLdDriveListCapacity = 32;

// An EPD boot volume is shown as its first drive; null when it has none.
PhysicalDevice* firstDriveOf(PropertyShow& s, uint16_t targetId) {
    // Without a model there is no drive to find. The list is local and holds pointers only, so the
    // drive returned is not owned by it and must outlive it.
    RaidManager* rm = raidcp::modelOf(s.controller);
    if (rm == nullptr) return nullptr;
    ArrayList<PhysicalDevice*> drives(kLdDriveListCapacity);
    // The list is asked for by a one-byte id, so only the low byte of the target id is used.
    rm->getPdListInLd(&drives, static_cast<uint8_t>(targetId & 0xFF));
    return drives.getCount() > 0 ? drives.get(0) : nullptr;
}

// Gives null when the volume's id is of another kind, so a caller must test the result before
// using it.
const VdId* idOf(VirtualDisk* vd) { return dynamic_cast<const VdId*>(vd->getId()); }

}  // namespace

// The volume and the drive are both queried first, then one row is chosen: volume, drive, read
// failure, or no boot drive, in that order.
void showBootDrive(PropertyShow& s) {
    s.label = "BootDrive";
    VirtualDisk* vd = nullptr;
    PhysicalDevice* pd = nullptr;
    // This status is held apart because the slot query below goes through keep as well, while the
    // last branches need the volume's own status.
    const uint8_t vdStatus = s.keep(s.adapter->getBootVd(&vd));
    // The status is not looked at; a drive pointer that stays null is what says there is none.
    s.adapter->getBootPd(&pd);
    Resource* terms = Resource::getInstance();

    // Clearing vd sends an EPD volume to the drive branch below. Its first drive replaces whatever
    // getBootPd gave, even when that leaves null.
    if (vd != nullptr && (vd->isVolumeEPD() & 0xFF) != 0 && idOf(vd) != nullptr) {
        pd = firstDriveOf(s, idOf(vd)->getTargetId());
        vd = nullptr;
    }
    char text[64];
    // A volume wins over a drive when both are set.
    if (vd != nullptr) {
        const VdId* id = idOf(vd);
        if (id == nullptr) {
            s.notSupportedRow(s.label, terms->getMessage(118), vdStatus);
            return;
        }
        snprintf(text, sizeof(text), "%s:%d", terms->getTerm(Resource::TERM_VD), id->getTargetId());
        s.valueRow(s.label, text);
    } else if (pd != nullptr) {
        uint16_t enclosure = kNoEnclosure;
        uint8_t slot = 0;
        pd->getEnclDeviceId(&enclosure);
        // The slot is needed for the text, so its failure ends the property, while an enclosure
        // that is not known only shortens the text.
        if (s.keep(pd->getSlotNumber(&slot)) != 0) {
            s.failureRow(s.label, s.status, std::string(terms->getTerm(Resource::TERM_PD)) + " get failed");
            return;
        }
        const char* word = terms->getTerm(Resource::TERM_PD);
        // Enclosure 252 and slot 3 end the text in 252_3; without an enclosure it ends in 3 alone.
        if (enclosure == kNoEnclosure)
            snprintf(text, sizeof(text), "%s:%d", word, slot);
        else
            snprintf(text, sizeof(text), "%s:%d_%d", word, enclosure, slot);
        s.valueRow(s.label, text);
    } else if (vdStatus != 0) {
        // A boot device that could not be read is no answer of "No Boot Drive".
        s.failureRow(s.label, vdStatus, PropertyShow::firmwareTextOr(vdStatus, "getBootVd failed"));
    } else {
        s.valueRow(s.label, "No Boot Drive");
    }
}

// The main switch reads the other way round from the two after it: its state 0 means ON, while
// theirs is ON at 1.
void showCopyBack(PropertyShow& s) {
    s.label = "Copy Back";
    uint32_t state = 0;
    if (s.keep(s.adapter->getCopyBackState(&state)) != 0) {
        s.failureRow(s.label, s.status, "getCopyBackState failed");
        return;
    }
    // A state other than 0 or 1 gives no row at all, and the two SMART switches are then not
    // queried either.
    if (state > 1) return;
    s.valueRow(s.label, state == 0 ? "ON" : "OFF");

    uint32_t ssd = 0;
    // A failure here gets its own row and does not stop the last switch from being read.
    if (s.keep(s.adapter->getSSDSMARTCopyBackState(&ssd)) != 0)
        s.failureRow(s.label, s.status, "getSSDSMARTCopyBackState failed");
    else
        s.valueRow("SSDSMARTerEnabled", ssd == 1 ? "ON" : "OFF");

    // Its status is carried in its row only.
    uint32_t smart = 0;
    const int32_t smartStatus = s.adapter->getSMARTCopyBackState(&smart);
    if (smartStatus != 0)
        s.failureRow(s.label, smartStatus, "getSMARTCopyBackState failed");
    else
        s.valueRow("SMARTerEnabled", smart == 1 ? "ON" : "OFF");
}

}  // namespace ctrlprops
