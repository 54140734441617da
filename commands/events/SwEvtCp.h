// The controller event-log processor: /cx delete events, show eventloginfo, show events (since
// a point, the latest N, consistency-check inconsistencies) and the drive bad-media log
// (show pdfailevents).
#pragma once

#include <cstdint>
#include <string>

#include "base/ArrayList.h"
#include "base/FileHandle.h"
#include "base/UserFile.h"
#include "dispatch/VWCliRootCp.h"
#include "firmware/EventRecord.h"

class Adapter;
class RaidManager;
struct VX_EVT_LOG_INFO;
class CmdObject;
class CpController;

class SwEvtCp : public VWCliRootCp {
public:
    SwEvtCp() {}
    ~SwEvtCp() override {}

    int process(CpController* controller, CmdObject* cmd) override;

    static SwEvtCp* createCp(uint16_t typeCode) { return cprow::create<SwEvtCp>(typeCode); }
    static ArrayList<unsigned short>* getTokenIdList() { return cprow::tokenIdList<SwEvtCp>(); }

    // The status row: "Ctrl", "Status", "Method", then "ErrMsg" and "ErrCd" or "Value".
    static void addEvtStatusRow(uint8_t ctrlIndex, int result, const char* method, const char* message,
                                json::Object& row);
    // One record's lines on the console, or in the file (-1 at the first failed write).
    static int printEventDetail(const VX_EVT_DETAIL& record);
    static int printEventDetailToFile(const VX_EVT_DETAIL& record, FileHandle* file);

    // The bad-media log's pieces.
    int printEventDetailToCSVFile(const VX_EVT_DETAIL& record, FileHandle* file);
    int readLastSeqNumFromFile(FileHandle* file);
    static bool isEventInLast24Hours(const VX_EVT_DETAIL& record);
    static void trim(char* text);
    static void trimRight(char* text);
    static void trimLeft(char* text);

    // Members of the bad-media log, reset by process.
    uint8_t lastOneDay = 0;
    int32_t lastSeqNum = 0;
    int32_t fileLastSeqNum = 0;
    uint8_t writeHeader = 0;
    uint8_t sasAddressMatched = 0;
    uint64_t sasAddress = 0;

private:
    int handleDeleteSuboption(CpController* controller);
    int handleGetEventLogSuboption(CpController* controller, CmdObject* cmd);
    int handleSuboption(uint8_t subOption, CpController* controller, CmdObject* cmd);
    int handleGetLatestSuboption(CpController* controller, CmdObject* cmd);
    int handleGetCCInconSuboption(CpController* controller, CmdObject* cmd);
    int handleGetPDFailEventLogSuboption(CpController* controller, CmdObject* cmd);

    // The model's Adapter (owned by the model); -1 without one.
    static int32_t modelAdapter(CpController* controller, Adapter** adapter);
    // The model, its Adapter and the log's sequence numbers; a missing model or Adapter prints its
    // message and gives -1.
    int32_t openLog(CpController* controller, RaidManager** model, Adapter** adapter, VX_EVT_LOG_INFO* info);
    // One operation's status row and answer; returns result.
    int answer(int result, const char* method, const char* failure, const char* success);
    int pdFailAnswer(int result);
    // The SAS-address line and the column header of a new bad-media log.
    int writeLogHead(FileHandle* file);
    // The command's class filter (flags per class 0 to 3) and file name.
    void readListOptions(CmdObject* cmd);
    // Opens the command's file for appending: 0, or -1 with the file and the reason on standard error.
    static int openEventFile(const std::string& path, userfile::Appended& file);
    // Closes the command's file: result, or -1 (the file and the reason on standard error) when a
    // write did not reach it.
    static int closeEventFile(userfile::Appended& file, int result);
    // 0 when the command's file, if any, can be appended to; else -1 with the file and the reason
    // on standard error. Asked before the controller is.
    int checkEventFile(CmdObject* cmd);

    uint8_t ctrlIndex = 0;
    bool classFilter = false;
    bool classWanted[4] = {false, false, false, false};
    std::string fileName;
    // The record on the console or into the file; false when the file write failed.
    static bool emit(const VX_EVT_DETAIL& record, FileHandle* file);
    // A record passes the command's class filter.
    bool wanted(const VX_EVT_DETAIL& record) const;
};
