// The battery show processor: /cx/bbu show ... and /cx/ov show ... read the unit's records once
// and build the reports the options ask for; the summary row also serves the controller reports.
#pragma once

#include <cstdint>
#include <string>

#include "base/ArrayList.h"
#include "dispatch/VWCliRootCp.h"
#include "document/json/Json.h"
#include "firmware/Battery.h"

class Adapter;
class CmdObject;
class CpController;

class SwBbuCp : public VWCliRootCp {
public:
    SwBbuCp();
    ~SwBbuCp() override {}

    int process(CpController* controller, CmdObject* cmd) override;

    static SwBbuCp* createCp(uint16_t typeCode) { return cprow::create<SwBbuCp>(typeCode); }
    static ArrayList<unsigned short>* getTokenIdList() { return cprow::tokenIdList<SwBbuCp>(); }

    // The summary row into out ("BBU_Info" or "Ostrel_Info", and "Legacy Message"). Returns
    // the status of the last read: 34 or 1 when there is no unit (out untouched). Prints only
    // when answer is set (the command's own summary); as part of another report it never prints.
    int handleBbuShowInfo(CpController* controller, json::Object& out, bool answer = true);

    // Reports; each stores its table in the response data.
    void printBbuStatus(CpController* controller);
    void printBbuCapInfo();
    int handleGetBbuCapacityInfo();
    void printBbuDesignInfo(CpController* controller);
    void printBbuProperties();
    int printGaugeEEPData(CpController* controller, CmdObject* cmd);
    int handleShowAvailableBbuModes(CpController* controller);
    int handleShowBbuLearn();
    // The current design mode's two texts; false when it cannot be found.
    bool printBbuDesignMode(CpController* controller, std::string& text1, std::string& text2);

    // The records as read (for the tests of the reports).
    VX_BBU_STATUS bbuStatus;
    VX_BBU_DESIGN_INFO designInfo;
    VX_BBU_CAPACITY_INFO capacityInfo;
    uint8_t mfgPage2[32];
    VX_BBU_PROPERTIES bbuProperties;
    VX_BBU_MODULE_PAGE modulePage;
    VX_BBU_MODULE_PAGE packPage;
    bool stat_vx_bbu_design_info;
    bool stat_vx_bbu_capacity_info;
    bool stat_vx_mfc_mfg_2;
    bool stat_vx_bbu_properties;
    bool modulePageRead;
    bool packPageRead;
    bool isOV;
    uint32_t oemId;
    uint8_t ctrlIndex;

private:
    int endWithFailure(int status, const std::string& message);
    // The auto-learn mode's word; null for mode 0 without the design record, which alone tells
    // "Transparent" from "Enabled".
    const char* autoLearnModeWord() const;
    void storeRows(const char* name);
    void addRow(const json::Object& row) { rows.append(row); }

    Adapter* adapter;
    const uint32_t* statusBits;
    json::Array failureRows;
    json::Array rows;
    std::string reportError;
};
