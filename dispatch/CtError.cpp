// The flat status block of short error answers.
#include "dispatch/CtError.h"

#include "output/CommandStatus.h"
#include "output/CtMessage.h"

// Builds a flat status block in the caller's JSON object; the error value beside it is one static,
// read back negated.
int CtError::lastError = 0;

CtError* CtError::getInstance() {
    static CtError instance;
    return &instance;
}

int CtError::fillCommandStatus(int code, const std::string& text, const json::Object& objectInfo, json::Object& out) {
    out["Status Code"] = json::Integer(code);
    out["Status"] = json::String(commandStatusText(code != 0));
    // An empty text is replaced by the description looked up for the code.
    out["Description"] = json::String(!text.empty() ? text : getCtErrorDescription(code));
    if (!objectInfo.empty()) out["Object Information"] = objectInfo;
    return 0;
}
