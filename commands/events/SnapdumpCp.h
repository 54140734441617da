// The snapdump processor: /cx show snapdump, set snapdump ..., get snapdump ..., delete snapdump.
#pragma once

#include <cstdint>
#include <string>

#include "base/ArrayList.h"
#include "dispatch/DriveListCp.h"

class Adapter;
class CmdObject;
class CpController;

class SnapdumpCp : public DriveListCp {
public:
    SnapdumpCp() {}
    ~SnapdumpCp() override {}

    int process(CpController* controller, CmdObject* cmd) override;

    static SnapdumpCp* createCp(uint16_t typeCode) { return cprow::create<SnapdumpCp>(typeCode); }
    static ArrayList<unsigned short>* getTokenIdList() { return cprow::tokenIdList<SnapdumpCp>(); }

    // "Ctrl", "Status", "Ctrl_Prop", "ErrCd", "ErrMsg".
    static void addSnapdumpStatusRow(uint8_t ctrlIndex, int errorCode, const std::string& operation,
                                     const std::string& message, json::Object& row);
    // The file name of a snapdump in a download of all, from its 32-byte header.
    static std::string snapdumpFileName(uint8_t ctrlIndex, const uint8_t* header);

    int handleShowSnapdump(CpController* controller);
    int handleSetSnapdump(CpController* controller, CmdObject* cmd);
    int handleGetSnapdump(CpController* controller, CmdObject* cmd);
    int handleClearSnapdump(CpController* controller);
    int handleTriggerSnapdump(CpController* controller);

private:
    // A status row appended to the shared Detailed Status rows.
    void addRow(int errorCode, const std::string& operation, const std::string& message);
    // The model's Adapter; on failure the description is set and -1 returned.
    int adapter(CpController* controller, Adapter** out);
    // Reads one snapdump into path (fresh: a name made up here, created new); the status (0, a
    // firmware status or -1) and message; -2 when the file cannot be written, -3 without memory.
    // A snapdump that fails leaves no file.
    int downloadOne(Adapter* adapter, const uint8_t* header, const std::string& path, bool fresh, std::string* message);

    std::string description;
};
