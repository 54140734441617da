// The battery set and learn processor: /cx/bbu set ..., /cx/ov set ..., start learn.
#pragma once

#include <cstdint>
#include <ctime>

#include "base/ArrayList.h"
#include "dispatch/VWCliRootCp.h"

class CmdObject;
class CpController;

class StBbuCp : public VWCliRootCp {
public:
    StBbuCp() : isOstrel(false) {}
    ~StBbuCp() override {}

    // Every setting is checked before the first write; a refusal answers -1 with nothing
    // written. Returns 0, -1 for a refusal, or the status of the first failed firmware command.
    int process(CpController* controller, CmdObject* cmd) override;

    static StBbuCp* createCp(uint16_t typeCode) { return cprow::create<StBbuCp>(typeCode); }
    static ArrayList<unsigned short>* getTokenIdList() { return cprow::tokenIdList<StBbuCp>(); }

    // The controller's clock (seconds since 2000-01-01 00:00).
    static int getCtrlTimeSecs(CpController* controller, uint32_t* seconds);
    // The firmware time of the next weekday (0 = Sunday) and hour after the controller time
    // `now` (seconds since 2000), on the controller clock's own calendar (local standard time, so
    // inside daylight saving one shift later than the host's clock reads that hour).
    static uint32_t learnStartTime(uint32_t now, int weekday, int hour);

private:
    bool isOstrel;
};
