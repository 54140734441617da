// The support-log processor: collection, the report's order, host facts, the controller,
// high-availability, battery and terminal-log sections.
#include "commands/events/SwAliLogCp.h"

#include <cstring>
#include <ctime>

#include "access/DcmdMbox.h"
#include "access/HostFacts.h"
#include "command/CmdObject.h"
#include "command/TokenIds.h"
#include "commands/common/BbuText.h"
#include "commands/events/AliLogText.h"
#include "commands/events/EventMessages.h"
#include "commands/events/TermLogReader.h"
#include "dispatch/RaidCpAccess.h"
#include "document/OemTerminology.h"
#include "firmware/DcmdOpcodes.h"
#include "log/DebugLog.h"
#include "model/Adapter.h"
#include "model/RaidManager.h"
#include "output/ConsoleCapture.h"
#include "output/CtMessage.h"
#include "output/CtPrint.h"
#include "output/OutputSink.h"

using alilog::fmt;
using alilog::newlines;
using alilog::say;

namespace {

// The host's commands and files; the command texts are fixed.
const char kMemoryCommand[] = "vim-cmd hostsvc/hosthardware | grep -i memorySize";
const char kProcessorCommand[] = "vim-cmd hostsvc/hosthardware | grep description";
const char kOsVersionFile[] = "/proc/version";
const char kDriverName[] = "deveraver_ari";
const char kDriverVersionFile[] = "/sys/bus/pci/drivers/deveraver_ari/version";
const size_t kCommandOutputMax = 4096;

struct BoardRow {
    uint16_t subVendorId;
    const char* name;
};

// Board names by PCI sub-vendor id; any other id shows the product name.
const BoardRow kBoards[] = {
    {0x1E81, "VastaRAID Adapter"},     {0x1E82, "VastaRAID Adapter"},  {0x1E83, "VastaRAID OEM Adapter"},
    {0x1E84, "VastaRAID OEM Adapter"}, {0x1E85, "VastaRAID Embedded"},
};

struct BitText {
    uint32_t bit;
    const char* text;
};

// The first set bit in the order listed names the interface.
const BitText kHostInterfaces[] = {{0x01, "PCIX"}, {0x02, "PCIE"}, {0x04, "iSCSI"}, {0x08, "SAS-3G"}};
const BitText kDeviceInterfaces[] = {{0x20, "SAS-12G"}, {0x10, "SAS-6G"},    {0x02, "SAS-3G"}, {0x40, "SATA-6G"},
                                     {0x08, "SATA-3G"}, {0x04, "SATA-1-5G"}, {0x01, "SPI"}};

template <size_t N>
const char* firstBit(uint32_t flags, const BitText (&rows)[N]) {
    for (const BitText& row : rows)
        if (flags & row.bit) return row.text;
    return "UNKNOWN";
}

// RAID levels of the flag word at byte 1500, in the order they are listed; "00" stands for bit 9 clear.
const BitText kRaidLevels[] = {{0x001, "0"},
                               {0x002, "1"},
                               {0x004, "5"},
                               {0x008, "1E"},
                               {0x010, "6"},
                               {0x200, "00"},
                               {0x020, "10"},
                               {0x040, "50"},
                               {0x080, "60"},
                               {0x400, "PRL 11"},
                               {0x800, "PRL 11 with spanning"},
                               {0x100, "SRL 3 supported"}};

std::string raidLevels(uint32_t word) {
    std::string text;
    for (const BitText& row : kRaidLevels) {
        bool on = row.bit == 0x200 ? (word & row.bit) == 0 : (word & row.bit) != 0;
        if (!on) continue;
        if (!text.empty()) text += " ";
        text += row.text;
    }
    return text.empty() ? "NONE" : text;
}

const char* yesNo(uint8_t v, const char* yes, const char* no) { return v != 0 ? yes : no; }

const uint8_t* bytesOf(const void* record) { return static_cast<const uint8_t*>(record); }

}  // namespace

SwAliLogCp::SwAliLogCp() {
    std::memset(&ctrlInfo, 0, sizeof(ctrlInfo));
    std::memset(&bbuStatus, 0, sizeof(bbuStatus));
    std::memset(&designInfo, 0, sizeof(designInfo));
    hostFacts = HostFacts::getInstance();
}

int SwAliLogCp::process(CpController* controller, CmdObject* cmd) {
    debugLog(3, "Entering SwAliLogCp::process");
    // The report is text; under J its lines go into the answer.
    beginTextAnswer();
    raidManager = raidcp::modelOf(controller);
    if (raidManager == nullptr) return handleOuput(-1, "Failed to get RAID Manager Instance.");
    Adapter* adapter = nullptr;
    if (raidcp::adapterOf(controller, &adapter) != 0 || adapter == nullptr)
        return handleOuput(-1, "Failed to communicate with the adapter.");
    const DcmdMbox zero(0, 0, 0);
    if (!isOemTerminology()) {
        std::memset(&bbuStatus, 0, sizeof(bbuStatus));
        if (raidcp::sendDcmd(controller, VX_DCMD_BBU_GET_STATUS, zero, &bbuStatus, sizeof(bbuStatus)) != 0)
            std::memset(&bbuStatus, 0, sizeof(bbuStatus));
    }
    int32_t status = raidcp::sendDcmd(controller, VX_DCMD_CTRL_GET_INFO, zero, &ctrlInfo, sizeof(ctrlInfo));
    if (status != 0) {
        std::memset(&ctrlInfo, 0, sizeof(ctrlInfo));
        handleOuput(-1, "Failed to get ALILog Information.");
        return status;
    }
    std::memset(&designInfo, 0, sizeof(designInfo));
    if (raidcp::sendDcmd(controller, VX_DCMD_BBU_GET_DESIGN_INFO, zero, &designInfo, sizeof(designInfo)) != 0)
        std::memset(&designInfo, 0, sizeof(designInfo));
    return print(controller, cmd->getCtrlIndex());
}

int SwAliLogCp::print(CpController* controller, uint8_t ctrlIndex) {
    debugLog(3, "Entering SwAliLogCp::print");
    CtPrint::getInstance()->print(
        ("\n      SAS RAID Management Tool Command Line Utilities \n     " + std::string(51, '=')).c_str(), 0);
    newlines(2);
    printMessage(evtmsg::kAdapterLine, static_cast<int>(ctrlIndex));
    PrintDateTime();
    GetOSVersion(true);
    GetMemInfo();
    GetOSVersion(false);
    GetDrvInfo();
    newlines();
    GetProcessorInfo();
    newlines(2);
    printController();
    newlines(2);
    if (!isOemTerminology()) printBattery();
    newlines(2);
    int status = PrintPDInfo(controller, ctrlIndex);
    if (status != 0) return status;
    newlines();
    status = PrintLDInfo(controller, ctrlIndex);
    if (status != 0) return status;
    newlines();
    status = PrintEventDetails(controller);
    if (status != 0) return status;
    newlines(2);
    say(std::string(30, ' ') + "Online History\n" + std::string(28, ' ') + std::string(15, '='));
    newlines(4);
    printTermLog(controller, ctrlIndex);
    newlines(2);
    PrintDateTime();
    newlines(2);
    return 0;
}

void SwAliLogCp::PrintDateTime() {
    time_t now = time(nullptr);
    struct tm at;
    localtime_r(&now, &at);
    const char* marker = at.tm_hour >= 12 ? "PM" : "AM";
    if (at.tm_hour > 12) at.tm_hour -= 12;
    if (at.tm_hour == 0) at.tm_hour = 12;
    char stamp[32] = {0};
    asctime_r(&at, stamp);
    say(fmt("%-20s%.19s %s\n", "Date/Time:", stamp, marker));
}

void SwAliLogCp::GetOSVersion(bool systemLabel) {
    std::string text;
    if (!hostFacts->fileText(kOsVersionFile, 100, &text)) return;
    text = text.substr(0, text.find('('));
    // The line holds 119 characters at most.
    char line[120];
    snprintf(line, sizeof(line), "%-20s%s\n", systemLabel ? "Operating System:" : "Operating Version:", text.c_str());
    say(line);
}

void SwAliLogCp::GetMemInfo() {
    std::string out;
    if (!hostFacts->commandOutput(kMemoryCommand, kCommandOutputMax, &out)) return;
    std::string text = out.size() > 16 ? out.substr(16, 15) : std::string();
    text = text.substr(0, text.find(','));
    say(fmt("%-20s%s KB\n", "Physical Memory:", text.c_str()));
}

void SwAliLogCp::GetProcessorInfo() {
    std::string out;
    if (!hostFacts->commandOutput(kProcessorCommand, kCommandOutputMax, &out)) return;
    std::string text = out.size() > 24 ? out.substr(24) : std::string();
    text = text.substr(0, std::min(text.find('\n'), static_cast<size_t>(254)));
    text = text.substr(0, text.find('"'));
    char line[80];
    snprintf(line, sizeof(line), "%-20s%s", "Processor:", text.c_str());
    say(line);
}

void SwAliLogCp::GetDrvInfo() {
    std::string text;
    if (!hostFacts->fileText(kDriverVersionFile, 254, &text)) return;
    text = text.substr(0, text.find('\n') == std::string::npos ? text.size() : text.find('\n') + 1);
    // The line's last character is its line break; an empty file has none to drop.
    if (!text.empty()) text.pop_back();
    say(fmt("Driver Name:        %s", kDriverName));
    newlines();
    say(fmt("Driver Version:     %s", text.c_str()));
}

void SwAliLogCp::printController() {
    const uint8_t* info = bytesOf(&ctrlInfo);
    const std::string product = alilog::field(&ctrlInfo, offsetof(VX_CTRL_INFO, productName), 80);
    say("     RAID Controller " + product + " Information \n     " + std::string(55, '=') + "\n\n");
    std::string board = product;
    for (const BoardRow& row : kBoards)
        if (row.subVendorId == alilog::u16(info, 4)) board = row.name;
    say(fmt("%-20s", "RAID Type:"));
    say(fmt("%-25s\n", board.c_str()));
    newlines();
    say(fmt("%-20s%-25s", "Host Intr:", firstBit(info[32], kHostInterfaces)));
    newlines();
    say(fmt("%-20s%s", "Device Intr:", firstBit(info[104], kDeviceInterfaces)));
    newlines();
    say(fmt("%-20s%-25d", "Port Count:", info[111]));
    newlines();
    say(fmt("%-20s%s", "Serial #", alilog::field(&ctrlInfo, offsetof(VX_CTRL_INFO, serialNo), 32).c_str()));
    // The record holds eight components, whatever count it names.
    uint32_t components = std::min(ctrlInfo.imageComponentCount, kMaxImageComponents);
    for (uint32_t i = 0; i < components; ++i) {
        newlines();
        const VX_IMAGE_COMPONENT& c = ctrlInfo.imageComponent[i];
        say(fmt("%-4s %-15s%-25s", alilog::field(c.name, 0, sizeof(c.name)).c_str(),
                "Version:", alilog::field(c.version, 0, sizeof(c.version)).c_str()));
    }
    newlines();
    say(fmt("%-20s%-25s", "NVRAM Size:", fmt("%d KB", alilog::u16(info, 1486)).c_str()));
    newlines();
    say(fmt("%-20s%s", "RAID Level:", raidLevels(alilog::u32(info, 1500)).c_str()));
    newlines();
    say(fmt("%-20s%-25s", "Cache Size:", fmt("%d MB", alilog::u16(info, 1488)).c_str()));
    newlines();
    say(fmt("%-20s%-20s", "Flash Size:", fmt("%d MB", alilog::u16(info, 1490)).c_str()));
    newlines();
    say(fmt("%-20s%-25d", "RCV Error:", alilog::u16(info, 1492)));
    newlines();
    say(fmt("%-20s%d\n", "Un-RCV Error:", alilog::u16(info, 1494)));
    printHighAvailability();
}

void SwAliLogCp::printHighAvailability() {
    const uint8_t* info = bytesOf(&ctrlInfo);
    const uint8_t nodes = info[1496];
    say(std::string(16, ' ') + "High Availability Properties\n" + std::string(16, ' '));
    printMessage(evtmsg::kHaUnderline);
    say(fmt("%-20s%-20s", "Topology Type:", nodes <= 1 ? "None" : "Server Storage Cluster"));
    newlines();
    if (nodes <= 1) {
        say(fmt("%-20s%-25s", "Support Cluster:", nodes == 1 ? "Yes" : "No"));
        newlines();
        say(fmt("%-20s%-20s", "Cluster Mode:", yesNo(info[1497], "Active", "Inactive")));
        newlines();
    } else {
        std::string domain;
        for (size_t i = 2004; i <= 2019; ++i)
            if (info[i] != 0xFF) domain += fmt("%02x", info[i]);
        say(fmt("%-29s: %s", "Domain Id", domain.c_str()));
        newlines();
        const uint8_t peer = info[2000];
        say(fmt("%-29s: %s", "Peer Controller Status",
                (peer & 0x03) == 0x03 ? "Incompatible"
                : (peer & 0x01)       ? "Active"
                                      : "Inactive"));
        newlines();
        say(fmt("%-30s: ", "Mamimum Controller Nodes"));
        printMessage(evtmsg::kNumber, static_cast<int>(nodes));
        newlines();
        say(fmt("%-30s:\n", "Incompatible Details"));
        const struct {
            size_t at;
            uint8_t bit;
            const char* text;
        } details[] = {
            {2000, 0x04, "Hardware Incompatibility.\n"},
            {2000, 0x08, "FW Level Mismatch.\n"},
            {2000, 0x10, "Controller Property Mismatch.\n"},
            {2000, 0x40, "Cluster is Passive.\n"},
            {2001, 0x01, "Security key mismatch between controllers.\n"},
        };
        bool any = false;
        for (const auto& d : details)
            if (info[d.at] & d.bit) {
                say(d.text);
                newlines();
                any = true;
            }
        if (!any) {
            say("None.\n");
            newlines();
        }
    }
    newlines();
    say("Controller Properties\n---------------------\n");
    enum Kind { kNumberValue, kTrueFalse, kYesNo, kCoercion };
    const struct {
        const char* label;
        size_t at;
        Kind kind;
    } props[] = {
        {"Rebuild Rate", 1544, kNumberValue},
        {"Patrol Read Rate", 1545, kNumberValue},
        {"Back Ground Initialization(BGI) Rate", 1546, kNumberValue},
        {"Consistency Check(CC) Rate", 1547, kNumberValue},
        {"Reconstruction Rate", 1548, kNumberValue},
        {"Maximum # of drives to spin up at one time", 1550, kNumberValue},
        {"# of seconds to delay among spinup groups", 1551, kNumberValue},
        {"Cluster Enable", 1552, kTrueFalse},
        {"Drive capacity coercion mode", 1553, kCoercion},
        {"Alarm Enable", 1554, kTrueFalse},
        {"Disable AutoRebuild", 1555, kTrueFalse},
        {"Disable Battery Warning", 1556, kTrueFalse},
        {"Restore Hotspare on Insertion", 1560, kYesNo},
        {"Expose Enclosure Devices", 1561, kYesNo},
    };
    bool first = true;
    for (const auto& p : props) {
        if (p.at == 1552 && nodes > 1) continue;
        say(fmt("%s%-46s: ", first ? "" : "\n", p.label));
        first = false;
        const uint8_t v = info[p.at];
        if (p.kind == kNumberValue)
            printMessage(evtmsg::kNumber, static_cast<int>(v));
        else if (p.kind == kTrueFalse)
            say(yesNo(v, "TRUE", "FALSE"));
        else if (p.kind == kYesNo)
            say(yesNo(v, "YES", "NO"));
        else
            say(v == 0 ? "None" : v == 2 ? "1GB" : "128MB");
    }
    newlines(2);
}

void SwAliLogCp::printBattery() {
    say("BBU Properties\n--------------");
    const char* model = bbu::modelNameFromTable(bbuStatus) ? bbu::modelName(bbuStatus.batteryType) : nullptr;
    std::string name =
        model != nullptr ? model : alilog::field(designInfo.deviceName, 0, sizeof(designInfo.deviceName));
    say(fmt("\n%-46s%s", "BBU Battery Type:", name.c_str()));
    if (bbuStatus.batteryType == 0) return;
    const VX_BBU_STATUS& s = bbuStatus;
    say(fmt("\n%-46s%d mV", "BBU Voltage:", s.voltage));
    say(fmt("\n%-46s%d mA", "BBU Current:", s.current));
    say(fmt("\n%-46s%d C", "BBU Temperature:", s.temperature));
    say(fmt("\n%-46s%d ", "ULVO Relative State Of Charge:", bbu::detailWord(s, 34)));
    say(fmt("\n%-46s%d mA", "ULVO Charging Current:", bbu::detailWord(s, 40)));
    say(fmt("\n%-46s%d", "ULVO Absolute State Of Charge:", bbu::detailWord(s, 42)));
    newlines(2);
    say("BBU Firmware Status\n-------------------");
    const struct {
        const char* label;
        uint32_t bit;
        const char* set;
        const char* clear;
    } lines[] = {
        {"voltageLow:", kBbuVoltageLow, "Low", "OK"},
        {"temperatureHigh", kBbuTemperatureHigh, "High", "OK"},
        {"learnCycleRequested:", kBbuLearnCycleRequested, "Yes", "No"},
        {"learnCycleActive:", kBbuLearnCycleActive, "Yes", "No"},
        {"learnCycleFailed", kBbuLearnCycleFailed, "Failed", "OK"},
        {"learnCycleTimeout:", kBbuLearnCycleTimeout, "Yes", "No"},
    };
    for (const auto& l : lines) say(fmt("\n%-46s%-10s", l.label, (s.fwStatus & l.bit) ? l.set : l.clear));
}

void SwAliLogCp::printTermLog(CpController* controller, uint8_t ctrlIndex) {
    printMessage(evtmsg::kTermLogHeading, static_cast<int>(ctrlIndex));
    newlines();
    ttylog::printContents([controller](uint32_t offset, uint8_t* buffer) {
        return ttylog::readTtyChunk(ttylog::kTransferLength, offset, buffer, controller);
    });
}
