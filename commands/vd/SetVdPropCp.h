// /cx/vx set <property>=<value> ... and /cx/jbodx set ...: applies every named property to every
// addressed logical drive, one property at a time, with one status row per drive and property.
#pragma once

#include <cstdint>
#include <string>

#include "command/TokenIds.h"
#include "commands/vd/LdCpFrame.h"
#include "document/json/Json.h"
#include "firmware/CtrlProps.h"

class Adapter;
class KeyValueQuery;

class SetVdPropCp : public LdCpFrame<SetVdPropCp> {
public:
    explicit SetVdPropCp(uint16_t) {}

    // Fills the row's six members; members already present keep their places.
    void addPropertyRow(uint8_t ldNumber, const std::string& property, const std::string& value, int status,
                        const std::string& errorText, json::Object& row);
    // 0 when the drive is of the kind the command names; -1 otherwise (with a row unless allFlag).
    int validateIsVDorEPD(VirtualDisk* drive, uint8_t vdCommand, const std::string& property, uint8_t allFlag,
                          uint16_t ldNumber, uint8_t epdCommand);

    // What the walk does after one property.
    enum Next { NextKey, NextDrive, EndCommand };

    // The state of one run, shared by the property blocks.
    struct Walk {
        Walk(KeyValueQuery& options) : options(options) {}
        KeyValueQuery& options;
        CpController* cp = nullptr;
        Adapter* adapter = nullptr;
        RaidManager* model = nullptr;
        uint8_t ld = 0;
        VirtualDisk* vd = nullptr;
        // The default cache policy read for the current option.
        uint8_t policy = 0;
        uint32_t position = 0;
        uint32_t oem = 0;
        std::string objectWord;
        std::string description;
        bool failure = false;
        bool wtNotice = false;
        int32_t last = 0;
        uint8_t ctrlType = 0;
        uint8_t sscdId = 255;
        VX_MFC_DEFAULTS mfc = {};
        json::Object row;
    };

protected:
    int run(CpController* cp, CmdObject* cmd) override;

private:
    Next applyKey(Walk& w, uint16_t token);
    // Cache and access policies.
    Next writeCache(Walk& w);
    Next hostAccess(Walk& w);
    Next readCache(Walk& w);
    Next ioPolicy(Walk& w);
    Next accessPolicy(Walk& w);
    Next pdCache(Walk& w);
    // Name, power saving, background initialisation.
    Next name(Walk& w);
    Next dimmerSwitch(Walk& w);
    Next autoBgi(Walk& w);
    // Security, hiding, unmap, boot drive, protection information.
    Next ssdCaching(Walk& w);
    Next security(Walk& w);
    Next hidden(Walk& w);
    Next unmap(Walk& w);
    Next bootDrive(Walk& w);
    Next protection(Walk& w);
    // Cache bypass and emulation type.
    Next cacheBypass(Walk& w);
    Next emulationType(Walk& w);

    // One row appended (a copy of the walk's row object).
    void row(Walk& w, const std::string& property, const std::string& value, int code, const std::string& text);
    // A failed call: its row, failure flag, description cleared, last status = code.
    void failed(Walk& w, const std::string& property, const std::string& value, int code, const std::string& fallback);
    // A command the controller took with "reboot required" (116).
    void rebootRequired(Walk& w, const std::string& property, const std::string& value);
    // A refusal of the processor's own: ErrCd -1.
    void refused(Walk& w, const std::string& property, const std::string& value, const std::string& message,
                 bool clearDescription = true);
    // The setter's result, then the write of the staged properties (0 and 116 succeed); true on a
    // success row.
    bool stageAndWrite(Walk& w, const std::string& property, const std::string& value, int32_t setter,
                       const std::string& setterFallback, const std::string& writeFallback);
    // An entry check's answer; the command ends with -1.
    int refuseCommand(int code, const std::string& text) {
        handleOuput(code, text);
        return -1;
    }
    // The first value of an option as a number (0 when absent).
    static int32_t firstValue(Walk& w, uint16_t token);
    // A catalogue message with its %s filled.
    static std::string message(uint32_t id, const std::string& word);

    uint8_t vdFlag = 0;
    uint8_t epdFlag = 0;
};
