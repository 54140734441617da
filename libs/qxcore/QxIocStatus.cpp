#include "qxcore/QxIocStatus.h"

namespace qxcore {
namespace {

struct IocStatusRow {
    uint16_t code;
    const char* text;
};
const IocStatusRow kIocStatusNames[] = {
    {0x00, "Success"},
    {0x01, "Invalid Function"},
    {0x02, "IOC Busy"},
    {0x03, "Invalid SGL"},
    {0x04, "Internal Error"},
    {0x06, "Insufficient Resources"},
    {0x07, "Invalid Field"},
    {0x08, "Invalid State"},
    {0x09, "Operational State Not Supported"},
    {0x0A, "Insufficient Power"},
    {0x20, "Invalid Action"},
    {0x21, "Invalid Type"},
    {0x22, "Invalid Page"},
    {0x23, "Invalid Data"},
    {0x24, "No Defaults"},
    {0x25, "Can't Commit"},
    {0x40, "Recovered Error"},
    {0x42, "Invalid Bus"},
    {0x43, "Device Not There"},
    {0x44, "Data Overrun"},
    {0x45, "Data Underrun"},
    {0x46, "I/O Data Error"},
    {0x47, "Protocol Error"},
    {0x48, "Task Terminated"},
    {0x49, "Residual Mismatch"},
    {0x4B, "IOC Terminated"},
    {0x4C, "Externally Terminated"},
    {0xA0, "Diagnostic Buffer Released"},
};

}  // namespace

const char* IocStatusName(uint32_t code, const char* taskManagementFailed) {
    if (code == 0x4A) return taskManagementFailed;
    for (const IocStatusRow& row : kIocStatusNames)
        if (row.code == code) return row.text;
    return "";
}

}  // namespace qxcore
