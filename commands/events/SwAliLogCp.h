// The support-log processor: /cx show aliLog prints a plain-text account of the host and the
// controller (host facts, controller, battery, drives, logical drives, event history, terminal log).
#pragma once

#include <cstdint>
#include <string>

#include "base/ArrayList.h"
#include "dispatch/VWCliRootCp.h"
#include "firmware/Battery.h"
#include "firmware/CtrlInfo.h"

class CmdObject;
class CpController;
class HostFacts;
class RaidManager;

class SwAliLogCp : public VWCliRootCp {
public:
    SwAliLogCp();
    ~SwAliLogCp() override {}

    int process(CpController* controller, CmdObject* cmd) override;

    static SwAliLogCp* createCp(uint16_t typeCode) { return cprow::create<SwAliLogCp>(typeCode); }
    static ArrayList<unsigned short>* getTokenIdList() { return cprow::tokenIdList<SwAliLogCp>(); }

    // The report; 0 or the status with which a section ended it.
    int print(CpController* controller, uint8_t ctrlIndex);

    // Host facts: each prints one line, or nothing when the host has no such fact.
    void PrintDateTime();
    void GetOSVersion(bool systemLabel);
    void GetMemInfo();
    void GetDrvInfo();
    void GetProcessorInfo();

    int PrintPDInfo(CpController* controller, uint8_t ctrlIndex);
    int SCSIReadDefect(CpController* controller, uint16_t deviceId);
    int PrintLDInfo(CpController* controller, uint8_t ctrlIndex);
    int PrintLDDataReduSpaceInfo(CpController* controller, const uint8_t* ldInfo);
    int PrintPdInLdInfo(CpController* controller, uint8_t targetId);
    int PrintEventDetails(CpController* controller);

    // The event history's time text: "%d-days %d:%d:%d" for a boot-relative stamp, else
    // "yy-mm-dd,hh:mm:ss ". Always 0.
    static int GetEventTimeText(uint32_t timeStamp, char* text, size_t size);
    static bool IsLeapYear(int year);

    // The host facts' source; the host's own unless a test sets another.
    void setHostFacts(HostFacts* facts) { hostFacts = facts; }

private:
    void printController();
    void printHighAvailability();
    void printBattery();
    void printTermLog(CpController* controller, uint8_t ctrlIndex);
    // The logical drive's block size: its first drive's, 512 without one.
    uint16_t ldBlockSize(uint8_t targetId);

    RaidManager* raidManager = nullptr;
    VX_CTRL_INFO ctrlInfo;
    VX_BBU_STATUS bbuStatus;
    VX_BBU_DESIGN_INFO designInfo;
    HostFacts* hostFacts = nullptr;
};
