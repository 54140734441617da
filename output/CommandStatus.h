// The "Command Status" block that opens every answer, built the same way by every layer.
#pragma once

#include <string>

#include "document/json/Array.h"
#include "document/json/Object.h"

// The answer's member that holds the status block, and the one after it with the report.
extern const char* const kCommandStatusMember;
extern const char* const kResponseDataMember;

// The "Status" text: "Failure" or "Success".
const char* commandStatusText(bool failed);

// Members are appended in call order; callers keep the order "CLI Version", "Operating system",
// "Controller", "Status", "ErrCd", "Description", "Detailed Status".
class CommandStatus {
public:
    // "CLI Version" and "Operating system".
    CommandStatus& head(const char* version, const char* osName);
    // "Controller".
    CommandStatus& controller(int index);
    // "Status": "Failure" when failed, else "Success".
    CommandStatus& result(bool failed);
    // "ErrCd".
    CommandStatus& errorCode(int code);
    // "Description": the text, "None" when it is null or empty.
    CommandStatus& description(const char* text);
    CommandStatus& description(const std::string& text) { return description(text.c_str()); }
    // "Detailed Status": a copy of the rows.
    CommandStatus& detailedStatus(const json::Array& rows);

    const json::Object& members() const { return status; }
    // A fresh answer object whose only member is "Command Status".
    json::Object answer() const;

private:
    json::Object status;
};
