// The failed-NVMe-device processor: /cx show failedNvmeDevices and /cx[/ex]/sx show|start|stop repair.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "base/ArrayList.h"
#include "dispatch/DriveListCp.h"

class Adapter;
class CmdObject;
class CpController;
class KeyValueQuery;

class NvmeErrorHandlerCp : public DriveListCp {
public:
    NvmeErrorHandlerCp() {}
    ~NvmeErrorHandlerCp() override {}

    int process(CpController* controller, CmdObject* cmd) override;

    static NvmeErrorHandlerCp* createCp(uint16_t typeCode) { return cprow::create<NvmeErrorHandlerCp>(typeCode); }
    static ArrayList<unsigned short>* getTokenIdList() { return cprow::tokenIdList<NvmeErrorHandlerCp>(); }

    // The entries the list holds: its count, bounded by its stated size and by the bytes read.
    static uint32_t entryCount(const std::vector<uint8_t>& list);
    // Sorts the entries in place by enclosure id, then slot.
    static void sortNvmeInitList(std::vector<uint8_t>& list);
    static const char* errorText(uint8_t code);

    int showNVMeInitErrorList(CpController* controller, json::Array& rows);
    int sendNVMeRepairRequest(CpController* controller, CmdObject* cmd);

private:
    void searchList(uint16_t enclosureId, uint16_t slot, uint32_t* position, bool* found) const;
    int validateAndSendRequest(uint32_t position, bool found);
    void formOpStat(int code, uint16_t enclosureId, uint16_t slot);
    const uint8_t* entry(uint32_t i) const { return &list[16 + 16 * i]; }

    std::string description;
    json::Array repairRows;
    uint8_t operation = 0;
    uint16_t currentEnclosure = 0xFFFF;
    uint16_t currentSlot = 0xFFFF;
    Adapter* adapter = nullptr;
    std::vector<uint8_t> list;
};
