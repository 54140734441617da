// The system-level show commands: show, show ctrlcount and show all over every controller of
// the run, printed by the processor itself.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "base/ArrayList.h"
#include "dispatch/DriveListCp.h"
#include "document/json/Json.h"

class CmdObject;
class CpController;
class CpControllerMgmt;
class PhysicalDevice;

class ShowSystemCp : public DriveListCp {
public:
    ShowSystemCp();
    ~ShowSystemCp() override;

    // 250 when a controller answered busy, else 0: failures show only in the printed status.
    int process(CpController* controller, CmdObject* cmd) override;

    static ShowSystemCp* createCp(uint16_t typeCode) { return cprow::create<ShowSystemCp>(typeCode); }
    static ArrayList<unsigned short>* getTokenIdList() { return cprow::tokenIdList<ShowSystemCp>(); }

    // "CLI Version" and "Operating system".
    void getHeadline(json::Object& status);
    void PrintCtrlCount(unsigned char count);
    // The host members; 0 or the failing host query's status.
    int GetBasicSystemInfo(unsigned char count, json::Object& info);
    // The IT and IR3 library versions into text (at least 64 bytes); 0 on success.
    int getQXITVersion(char* text);
    int getQXIR3Version(char* text);
    // show: the summary; the code of the status it printed.
    int ShowSystemSummary(unsigned char count);
    // show file=<image>: prints its own answer; its result is the run's.
    int ShowFirmwareImage(CpController* controller, CmdObject* cmd);
    std::string getSystemLegend();

    // One controller's overview row appended to rows; 0 or the row builder's failure.
    int GetBasicCtrlInfo(unsigned char ctrlType, CpController* controller, json::Array& rows);
    int GetCtrlInfo(CpController* controller, json::Object& row);
    // 0, or the status of the first read that failed (itRowRead names it).
    int GetITCtrlInfo(unsigned char ctrlType, CpController* controller, json::Object& row);
    int getITPciInfo(unsigned char ctrlType, unsigned int libCtrlId, void* pciInfo);

    // show all: the overview with the drives that need attention; the code of the status printed.
    int ShwSystemOverview(CpController* controller, unsigned char count);
    int GetNAPdInfo(json::Object& needAttention);
    int getCtrlNAPdInfo(CpController* controller, json::Array& drives);

    // Set just before a RAID-family controller's row is asked for; the row builder clears it.
    static uint8_t isVxController;

    ShowSystemCp(const ShowSystemCp&) = delete;
    ShowSystemCp& operator=(const ShowSystemCp&) = delete;

private:
    // One controller's row as GetBasicCtrlInfo makes it, its reads watched: a controller that
    // stays busy for one leaves no row, is noted busy and gives 0.
    int watchedRow(unsigned char ctrlType, CpController* controller, json::Array& rows);
    bool rowWasBusy(CpController* controller) const;
    // The report's status: busy when a controller was, else code with text.
    void fillReportStatus(int code, const std::string& text, json::Object& status);
    // Keeps the first failing row's result and the text of the run's status.
    void noteRowResult(CpController* wrapper, int result, int* failed, std::string* text);
    // The library type of an IT-family wrapper's identity (15 or 16), else 0.
    static uint32_t libTypeOf(CpController* controller);

    CpControllerMgmt* ctrlMgmt;
    ArrayList<CpController*>* controllers;
    PhysicalDevice* currentDrive;
    // The read that failed the last IT row, or null.
    const char* itRowRead = nullptr;
    // A controller stayed busy at its numbering or for a read of the report; those whose rows it left out.
    bool reportBusy = false;
    std::vector<CpController*> busyRows;
};
