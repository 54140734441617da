// The drive performance monitor processor: /cx start|stop dpm, /cx delete dpmstat type=...,
// /cx[/ex]/sx show dpmstat type=lct|hist|ra|ext.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "base/ArrayList.h"
#include "dispatch/DriveListCp.h"

class CmdObject;
class CpController;
class PhysicalDevice;

struct DpmDateTime {
    uint16_t year;
    uint8_t month, day, hour, minute, second;
};

class DpmStatCp : public DriveListCp {
public:
    DpmStatCp() {}
    ~DpmStatCp() override {}

    int process(CpController* controller, CmdObject* cmd) override;

    static DpmStatCp* createCp(uint16_t typeCode) { return cprow::create<DpmStatCp>(typeCode); }
    static ArrayList<unsigned short>* getTokenIdList() { return cprow::tokenIdList<DpmStatCp>(); }

    // Success: "Ctrl", "Method", "Status"; failure: "Ctrl", "Status", "Method", "ErrCd", "ErrMsg".
    void addDpmStatusRow(int status, const std::string& operation, const std::string& message, json::Object& row);

    int displayDpmRAData(PhysicalDevice* pd, json::Object& row);
    int displayDpmEXTData(PhysicalDevice* pd, json::Object& row);
    int displayDpmLCTData(PhysicalDevice* pd, uint32_t frequency, uint16_t count, json::Array& rows);
    int displayDpmHISTData(PhysicalDevice* pd, const uint8_t* bounds, json::Array& rows);

    // Seconds since 2000-01-01 00:00:00 as a calendar date and time.
    static int InterpretTimeFormat(uint32_t seconds, DpmDateTime* out);
    // The response time text of a tick difference; "-" without a frequency.
    static std::string responseTime(uint64_t ticks, uint32_t frequency);
    // A bucket bound ("5 us"); a unit code outside the table gives the number alone.
    static std::string boundText(const uint8_t* bound);
    static std::string getDpmExtLegend();
    static std::string getDpmRaLegend();

private:
    uint8_t ctrlIndex = 0;
    std::string lastError;
    json::Array failureRows, successRows;
    bool extLegend = false, raLegend = false;
};
