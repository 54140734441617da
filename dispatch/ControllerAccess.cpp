// The command layer's view of the controller access layer; until that layer is linked in,
// the host has no controllers.
#include "dispatch/ControllerAccess.h"

namespace cpaccess {

int typeCode(Controller*) { return 0; }
uint32_t libraryTag(Controller*) { return 0; }
bool isItFamily(Controller* controller) {
    uint32_t tag = libraryTag(controller);
    return controller != nullptr && (tag == 15 || tag == 16);
}
uint8_t ctrlIndex(Controller*) { return 255; }
void setCtrlIndex(Controller*, uint8_t) {}
uint8_t idIndex(ControllerId*) { return 255; }
uint8_t firstIndex(Controller*) { return 0; }

ArrayList<ControllerId*>* discover(bool* managerMissing) {
    if (managerMissing != nullptr) *managerMissing = false;
    return nullptr;
}
Controller* createController(ControllerId*) { return nullptr; }
ArrayList<Controller*>* createControllers(ArrayList<ControllerId*>*) { return nullptr; }

Acceptance accept(Controller*, bool* busy) {
    if (busy != nullptr) *busy = false;
    return kRejected;
}

int checkRaidController(Controller*, uint8_t, char* text, size_t textSize) {
    if (text != nullptr && textSize > 0) text[0] = '\0';
    return 0;
}
RaidManager* raidManager(Controller*) { return nullptr; }

int exitLibraries() { return 0; }
void releaseModels() {}
void deleteController(Controller*) {}
void deleteId(ControllerId*) {}

}  // namespace cpaccess

#include <sys/utsname.h>

#include <cstdio>

namespace cpaccess {

const char* firmwareStatusText(unsigned, bool) { return nullptr; }

void osNameAndRelease(char* buffer, size_t size) {
    if (buffer == nullptr || size == 0) return;
    struct utsname u;
    if (uname(&u) == 0 && u.sysname[0] != '\0')
        std::snprintf(buffer, size, "%s %s", u.sysname, u.release);
    else
        std::snprintf(buffer, size, "%s", "Unknown");
}

}  // namespace cpaccess

namespace cpaccess {
void startControllerManagement() {}
}  // namespace cpaccess
