// The "Command Status" answer of a failure or success that no processor answered.
#include "dispatch/CommandStatus.h"

#include <cstdio>

#include "access/SystemVmware.h"
#include "command/ParsedObject.h"
#include "output/OutputSink.h"
#include "output/json/Json.h"

bool allControllers = false;

namespace {

const char* const kStatusCliVersion = "007.1705.0000.0000 Mar 31, 2021";

}  // namespace

int printCommandStatus(int failure, const char* description, int ctrlIndex) {
    char osText[256];
    snprintf(osText, sizeof osText, "%s", "Unknown");
    System* system = SystemVmware::getInstance();
    if (system) {
        char buffer[256];
        snprintf(buffer, sizeof buffer, "%s", osText);
        if (system->getOsNameAndRelease(buffer) == 0) {
            buffer[sizeof buffer - 1] = '\0';
            snprintf(osText, sizeof osText, "%s", buffer);
        }
    }
    json::Object status;
    status["CLI Version"] = json::String(kStatusCliVersion);
    status["Operating system"] = json::String(osText);
    if (!allControllers && static_cast<uint8_t>(ctrlIndex) != ParsedObject::kNoController)
        status["Controller"] = json::Integer(ctrlIndex);
    status["Status"] = json::String(failure != 0 ? "Failure" : "Success");
    status["Description"] = json::String(description && description[0] ? description : "None");
    json::Object answer;
    answer["Command Status"] = status;
    outputObject(answer);
    return 0;
}
