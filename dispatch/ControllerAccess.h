// What the command layer asks of the controller access layer, gathered in one place.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "access/ControllerTypes.h"
#include "base/ArrayList.h"

class Controller;
class ControllerId;

namespace cpaccess {

// Class type code of the controller (7 RAID family, 15 IT and IR3); 0 for none.
int typeCode(Controller* controller);
// Library tag of the controller's identity: 0 RAID family, 15 IT, 16 IR3.
uint32_t libraryTag(Controller* controller);
bool isItFamily(Controller* controller);
// Command-layer number held in the controller's identity (255: not numbered).
uint8_t ctrlIndex(Controller* controller);
void setCtrlIndex(Controller* controller, uint8_t index);
uint8_t idIndex(ControllerId* id);
// Number of the first accepted controller.
uint8_t firstIndex(Controller* controller);

// Discovery: owned identities in discovery order, or null.
ArrayList<ControllerId*>* discover(bool* managerMissing);
// The status with which the RAID-family library, once started, refused its controller list in the
// discovery (0: it listed them, there is no library, or it did not start).
int32_t controllerListRefusal();
// The status with which the RAID-family library failed to start, asked twice (0: it started, or
// there is no library): no controller number is certain then.
int32_t libraryStartFailure();
// Why the adapters' libraries could not list their adapters (their driver's control device
// refused to open), in the platform's words; empty when they listed them or there is no driver.
std::string adapterListRefusal();
Controller* createController(ControllerId* id);
ArrayList<Controller*>* createControllers(ArrayList<ControllerId*>* ids);

enum Acceptance { kAccepted, kRejected, kNoProvider };
// The OEM query and edition filter; sets *busy for a controller that answers busy. A RAID
// controller whose query fails (asked once more) is accepted carrying the failed status
// (identityReadStatus), and so is a controller whose identifying read failed at its detection,
// which is sent nothing.
Acceptance accept(Controller* controller, bool* busy);
// The status of the failed identity read of an accepted controller (a RAID controller's OEM
// query, an adapter's discovery read); 0 when it answered.
int32_t identityReadStatus(Controller* controller);
// That read's name ("OEM information read", "manufacturing page 5 read", ...).
const char* identityRead(Controller* controller);
// Whether that status is the firmware's (a RAID controller's OEM query) rather than a library's.
bool identityStatusIsFirmware(Controller* controller);
// A controller whose identifying read its library answered busy twice: busy when it is numbered.
bool identityReadBusy(Controller* controller);

// The result of a firmware read that answered busy, and the answer that says so.
const int kControllerBusy = 250;
const char* const kControllerBusyText = "At least one controller is busy, try after sometime";

// A command on a controller starts and ends: while it runs, every read that answers busy is asked
// once more, and a busy answer that stays is the command's answer (metBusy).
void startBusyWatch();
void stopBusyWatch();
// The command running met a controller that stayed busy (a read, a reply that did not fill its record).
bool metBusy();
// A read the command checked itself came back short again: the command met a busy controller.
void noteBusy();
// A change went out for a command that walks no VDs or drives: its answer is the change's own.
bool answeredByChange();
// A command over several VDs or drives turns to its next one: a controller that stayed busy for
// the one before is sent changes for this one again; busy before the first, it is sent none.
void nextObject();

// Reads the controller information record into a buffer of its own: the read's status, busy
// when the reply did not fill the record.
int readControllerInfo(Controller* controller);
// The firmware status text of a failed read in the wording in use; fallback for a status without one.
std::string statusText(int status, const char* fallback);
// "the <read> of controller N failed with status S": a firmware status in decimal, a library's in hex.
std::string failedReadLine(const char* read, unsigned index, int32_t status, bool firmwareStatus);
// That line for an adapter's answer that failed with the status of a page read (or write) of the
// command that failed (short, refused or failed); empty when none failed with that status.
std::string namedReadLine(int32_t status, unsigned index);

// Ends the run: exits the IT, the IR3, then the RAID-family library, each whatever the others
// answered; the first failure's status, its line printed.
int exitLibraries();
// Deletes every controller model of the run; before the controllers go.
void releaseModels();
void deleteController(Controller* controller);
void deleteId(ControllerId* id);

// The firmware status text of code (OEM wording when oem is set), or null.
const char* firmwareStatusText(unsigned code, bool oem);
// The operating system's name and release; "Unknown" when the platform gives nothing.
void osNameAndRelease(char* buffer, size_t size);

// Creates the controller manager and registers its per-family sub-managers (once).
void startControllerManagement();

}  // namespace cpaccess
