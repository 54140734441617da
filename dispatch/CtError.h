// The flat status block of short error answers, and the legacy error value.
#pragma once

#include <string>

#include "document/json/Json.h"

class CtError {
public:
    static CtError* getInstance();
    virtual ~CtError() {}

    // Appends "Status Code", "Status", "Description" and, when given, "Object Information".
    int fillCommandStatus(int code, const std::string& text, const json::Object& objectInfo, json::Object& out);

    void setLastError(int value) { lastError = value; }
    int getLastError() const { return -lastError; }

private:
    CtError() {}
    static int lastError;
};
