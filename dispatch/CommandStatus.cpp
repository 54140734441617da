// The "Command Status" answer of a failure or success that no processor answered.
#include "dispatch/CommandStatus.h"

#include "command/ParsedObject.h"
#include "dispatch/ControllerAccess.h"
#include "dispatch/VersionInfo.h"
#include "output/CommandStatus.h"
#include "output/OutputSink.h"

// Starts as false, so status objects name their controller until the command is known to address
// all.
bool allControllers = false;

int printCommandStatus(int failure, const char* description, int ctrlIndex, bool named) {
    char osText[256];
    cpaccess::osNameAndRelease(osText, sizeof osText);
    CommandStatus status;
    status.head(getCliVersionText(), osText);
    // named overrides allControllers but not a missing index. The comparison is made in 8 bits, so
    // -1 is tested as 255.
    if ((named || !allControllers) && static_cast<uint8_t>(ctrlIndex) != ParsedObject::kNoController)
        status.controller(ctrlIndex);
    outputObject(status.result(failure != 0).description(description).answer());
    return 0;
}
