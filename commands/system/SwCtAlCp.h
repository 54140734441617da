// The full controller report of a RAID-family controller: /cx show all builds every section in
// a fixed order and goes on past a failing one.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "base/ArrayList.h"
#include "dispatch/VWCliRootCp.h"
#include "document/json/Json.h"

class Adapter;
class CmdObject;
class CpController;
class KeyValueQuery;
class RaidManager;

class SwCtAlCp : public VWCliRootCp {
public:
    SwCtAlCp() {}
    ~SwCtAlCp() override {}

    // The report's status: 0, or the status of the last failed step (never 0 once a step failed).
    int process(CpController* controller, CmdObject* cmd) override;

    static SwCtAlCp* createCp(uint16_t typeCode) { return cprow::create<SwCtAlCp>(typeCode); }
    static ArrayList<unsigned short>* getTokenIdList() { return cprow::tokenIdList<SwCtAlCp>(); }

    // The report's sections in report order.
    enum Shown { kAlways, kWithoutDualImages, kWithEkm, kWithSecureBoot };
    struct ReportSection {
        const char* title;
        const char* oemTitle;  // null: the same title
        int32_t (Adapter::*build)(json::Object& section);
        const char* logName;  // null: no log line
        const char* failureText;
        Shown shown;
        bool keptOnFailure;
    };
    static const ReportSection kSections[];
    static const size_t kSectionCount;

    // "Ctrl", "Status", "ErrCd" and "ErrMsg" of one status row.
    static void fillStatusRow(uint8_t ctrlId, uint8_t code, const std::string& text, json::Object& row);

    // The table phase; each adds its members to the response data and returns 0 or a status.
    int getDGInfo(RaidManager* model);
    int getVDInfoTable(RaidManager* model);
    int getEPDInfoTable(RaidManager* model, bool epdMode);
    int getJBODInfoTable(RaidManager* model);
    int getPDInfoTable(RaidManager* model);
    // No unit and no battery support count as success.
    int getBBUInfoTable(CpController* controller);
    // The security-protocol members of pages 49 to 52; 0 or the failing page's status.
    int getPlatformSecurityDetails(json::Object& section);

private:
    void sections(const uint8_t* ctrlInfo);
    void tables(CpController* controller, RaidManager* model, bool epdMode);
    // The foreign configurations of the show-all form: 0 or the count query's status.
    int showForeignConfigurations(CpController* controller, KeyValueQuery& options);
    // The enclosure table; 0 in every case.
    int getEncInfoTable(CpController* controller);
    // Records a failed step: its one status row replaces the earlier ones.
    void recordFailure(int32_t result, const std::string& ownText);

    uint8_t ctrlIndex = 0;
    json::Object statusRow;
    Adapter* adapter = nullptr;
    bool sectionFailed = false;
    uint8_t lastFailure = 0;
};
