// The result rows of the controller property commands.
#include "commands/ctrl/CtrlPropRows.h"

// Both functions empty the caller's row and refill it, so one object can serve several results.
// The text argument has two roles here: with status 0 it is the property's value, otherwise the
// error message, and the value becomes "-".
void addCtrlPropRow(uint8_t ctrl, int32_t status, const std::string& label, const std::string& text,
                    json::Object& row) {
    row.clear();
    if (status == 0) {
        row["Ctrl_Prop"] = json::String(label);
        row["Value"] = json::String(text);
        return;
    }
    row["Ctrl"] = json::Integer(ctrl);
    row["Status"] = json::String("Failed");
    row["Ctrl_Prop"] = json::String(label);
    row["Value"] = json::String("-");
    row["ErrMsg"] = json::String(text);
    row["ErrCd"] = json::Integer(status);
}

// A text passed with status 0 is dropped.
void addStatusRow(uint8_t ctrl, int32_t status, const std::string& text, json::Object& row) {
    row.clear();
    row["Ctrl"] = json::Integer(ctrl);
    row["Status"] = json::String(status != 0 ? "Failed" : "Success");
    row["ErrCd"] = json::Integer(status);
    row["ErrMsg"] = json::String(status != 0 ? text : "-");
}
