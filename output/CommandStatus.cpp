// The "Command Status" block of an answer.
#include "output/CommandStatus.h"

#include "document/json/Json.h"

// A namespace-scope const is local to its file by default; the extern declarations in the included
// header make these two visible elsewhere.
const char* const kCommandStatusMember = "Command Status";
const char* const kResponseDataMember = "Response Data";

// printHeldAnswer writes "Failure" itself and describeHeldFailure compares with it, so the word
// must stay the same in all three.
const char* commandStatusText(bool failed) { return failed ? "Failure" : "Success"; }

CommandStatus& CommandStatus::head(const char* version, const char* osName) {
    status["CLI Version"] = json::String(version);
    status["Operating system"] = json::String(osName);
    return *this;
}

CommandStatus& CommandStatus::controller(int index) {
    status["Controller"] = json::Integer(index);
    return *this;
}

CommandStatus& CommandStatus::result(bool failed) {
    status["Status"] = json::String(commandStatusText(failed));
    return *this;
}

CommandStatus& CommandStatus::errorCode(int code) {
    status["ErrCd"] = json::Integer(code);
    return *this;
}

CommandStatus& CommandStatus::description(const char* text) {
    // Null is tested first because text[0] reads through the pointer.
    status["Description"] = json::String(text != nullptr && text[0] != '\0' ? text : "None");
    return *this;
}

CommandStatus& CommandStatus::detailedStatus(const json::Array& rows) {
    status["Detailed Status"] = rows;
    return *this;
}

json::Object CommandStatus::answer() const {
    json::Object a;
    // Copies the block, so later calls on this builder leave the returned answer unchanged.
    a[kCommandStatusMember] = status;
    return a;
}
