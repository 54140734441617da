// The controller set processor of RAID-family controllers: /cx set <property>=<value> hands each
// option to the handler of its key, stages controller properties in the model's cached record
// and writes that record once after the last option.
#pragma once

#include <cstdint>
#include <ctime>
#include <string>

#include "base/ArrayList.h"
#include "command/KeyValueQuery.h"
#include "dispatch/VWCliRootCp.h"
#include "document/json/Json.h"
#include "firmware/CtrlInfo.h"

class Adapter;
class CmdObject;
class CpController;
class KeyValue;
class RaidManager;
class VirtualDisk;

class StCtPrCp : public VWCliRootCp {
public:
    StCtPrCp() {}
    ~StCtPrCp() override {}

    // The command's status as handleOuput printed it (negative results become 255 above).
    int process(CpController* controller, CmdObject* cmd) override;

    static StCtPrCp* createCp(uint16_t typeCode) { return cprow::create<StCtPrCp>(typeCode); }
    static ArrayList<unsigned short>* getTokenIdList() { return cprow::tokenIdList<StCtPrCp>(); }

    // Calendar check of a schedule start: a real date from 2000 on, hour 0 to 23.
    static bool validateScheduleStart(int year, int month, int day, int hour);
    // Calendar check of a date and a time of day.
    static bool validDate(int year, int month, int day);
    // The text with every character passed through toupper.
    static std::string upper(std::string text);
    // The level text of the debug key as a 64-bit mask: 1 with low (and high past 8 digits)
    // written, 0 for no text, a character that is no hex digit or more than 16 digits.
    static int ConvertHex(const char* text, uint32_t* low, uint32_t* high);
    // A digit's value in radix 16 or 10; 255 for anything else.
    static uint8_t digitValue(char c, int radix);

private:
    // The option being handled: its key, its text upper-cased and its position.
    struct Option {
        uint16_t key = 0;
        std::string valueText;
        const KeyValue* kv = nullptr;
        uint32_t position = 0;
    };

    // The key handlers; each leaves one row (or none) and the running status.
    void dispatch(Option& option);
    bool handleSwitch(const Option& option);
    void handleAlarm(const Option& option);
    void handleBios(const Option& option);
    void handleDeviceExposure(const Option& option);
    bool handleRate(const Option& option);
    bool handleGatedSwitch(const Option& option);
    void handleLdLimit(const Option& option);
    void handleJbodWriteCache(const Option& option);
    void handleMaintenance(const Option& option);
    void handleBiosMode(const Option& option);
    void handlePatrolRead(const Option& option);
    void handleCcSchedule(const Option& option);
    void handleTime(Option& option);
    void handleUnhandledSwitch(const Option& option);
    void handleJbod(const Option& option);
    void handleCopyback(Option& option);
    void handleThermal(const Option& option);
    void handlePdFailEventOptions(const Option& option);
    void handlePerfMode(const Option& option);
    void handlePersonality(const Option& option);
    void handleDebug(const Option& option);
    void handleDirectPdMapping(const Option& option);
    void handleJbodHostLedMgmt(const Option& option);
    void handleAutoConfig(const Option& option);
    // Whether a JBOD drive holds an operating system or file system: 0 with *holds set, or the
    // status of the read (drive list, state, sectors) that could not tell.
    int32_t jbodDriveHoldsData(bool* holds);

    // The power-saving parameters of one ds option; kNotGiven (all ones) marks a value not given.
    struct DsCmdFull {
        int dsOn = -1;
        uint32_t type = 0;
        std::string ldpsPolicy;
        uint32_t disableLdpsHours = 0xFFFFFFFFu;
        uint32_t disableLdpsMinutes = 0xFFFFFFFFu;
        uint32_t disableLdpsInterval = 0xFFFFFFFFu;
        uint32_t spinDownTime = 0xFFFFFFFFu;
        uint32_t spinUpEncDrvCnt = 0xFFFFFFFFu;
        uint32_t spinUpEncDelay = 0xFFFFFFFFu;
    };
    void handleLinkConfig(const Option& option);
    // Makes the configuration pending on every lane switch; message takes the text of a
    // failure or of the reboot the change needs.
    int32_t processLinkConfig(uint16_t configId, std::string* message);
    void handleSetDSCommand(const Option& option);
    void processSetDSCmd(const DsCmdFull& ds);

    // Schedule helpers shared by patrol read and the consistency-check schedule.
    struct ScheduleStart {
        int fields[4] = {0, 0, 0, 0};  // year, month, day, hour
        int seen = 0;
    };
    // True once all four start-time options are in.
    static bool collectStart(ScheduleStart& start, const KeyValue* kv);
    // -1 for a controller without virtual drives (row made), 0 with the list in *out.
    int vdListOrFail(ArrayList<VirtualDisk*>** out);
    // An excluded-VD number: not in use, in use but not a VD of the list, or listed (target set).
    enum class VdCheck { NotInUse, NotListed, Listed };
    VdCheck checkVdNumber(ArrayList<VirtualDisk*>* vds, const KeyValue* kv, uint16_t* target);
    // One start-time option; after the fourth the time is checked and sent with set.
    void scheduleStart(ScheduleStart& start, const KeyValue* kv, int32_t (Adapter::*set)(struct tm*),
                       const char* failure);

    // Rows.
    void fail(int32_t status, const std::string& message);
    void succeed(const std::string& value);
    std::string fwText(int32_t status) const;
    bool infoBit(uint16_t byte, uint8_t mask) const;

    // Working state of one command.
    CpController* cp = nullptr;
    RaidManager* rm = nullptr;
    Adapter* adapter = nullptr;
    KeyValueQuery options{nullptr};
    VX_CTRL_INFO ctrlInfo{};
    uint32_t oem = 0;
    uint8_t ctrlIndex = 255;
    std::string propLabel;
    std::string description;
    int32_t running = 0;
    bool failed = false;
    bool splFlagAlreadHandled = false;
    bool ended = false;  // a handler printed the answer itself
    int endResult = 0;
    json::Array successRows;
    json::Array failureRows;
};
