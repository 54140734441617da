// The state of one controller property show and the row builders every property case uses.
#pragma once

#include <cstdint>
#include <string>

#include "document/json/Json.h"

class Adapter;
class CpController;
class SwCtPrCp;

namespace ctrlprops {
struct PropertyCase;
}

namespace ctrlprops {

// Value rows go to the property rows, failure rows and not-supported rows to the failure rows;
// the last two fail the command.
struct PropertyShow {
    SwCtPrCp& processor;
    CpController* controller;
    Adapter* adapter;
    json::Object& response;   // the processor's response data
    const uint8_t* ctrlInfo;  // the controller information read at the start of the command
    uint32_t oem;
    bool oemTerms;
    uint8_t ctrlIndex;

    json::Array propertyRows;
    json::Array failureRows;
    uint8_t status = 0;  // status byte of the last operation run
    bool failed = false;
    uint8_t failedWith = 0;  // status byte of the latest failure row
    bool driveLegend = false;
    std::string label;
    std::string description;  // handed to the answer; only the write-back check sets it

    PropertyShow(SwCtPrCp& processor, CpController* controller, Adapter* adapter, json::Object& response,
                 const uint8_t* ctrlInfo, uint32_t oem, bool oemTerms, uint8_t ctrlIndex)
        : processor(processor),
          controller(controller),
          adapter(adapter),
          response(response),
          ctrlInfo(ctrlInfo),
          oem(oem),
          oemTerms(oemTerms),
          ctrlIndex(ctrlIndex) {}

    bool infoBit(uint32_t byte, uint8_t mask) const;
    // Keeps the status byte of an operation's status and returns it.
    uint8_t keep(int32_t result);

    void valueRow(const std::string& rowLabel, const std::string& text);
    void failureRow(const std::string& rowLabel, int32_t rowStatus, const std::string& text);
    // The support message in the value form, counted among the failures.
    void notSupportedRow(const std::string& rowLabel, const std::string& text, int32_t rowStatus = 0);
    // A row of either form appended where the caller says, without touching the failure mark.
    void plainRow(const std::string& rowLabel, int32_t rowStatus, const std::string& text, bool toFailures);

    // The firmware's text of a status, or the fixed text when it has none.
    static std::string firmwareTextOr(int32_t status, const std::string& fixed);
};

// The rows of a getter property: its cases from the first on, while the token stays the same.
void showGetterCases(PropertyShow& s, const PropertyCase* first);

// Cases of their own, one function per keyword.
void showWriteBackSupport(PropertyShow& s);
void showTime(PropertyShow& s);
void showKeyId(PropertyShow& s);
void showPerfMode(PropertyShow& s);
void showPerfModeValues(PropertyShow& s);
void showSbr(PropertyShow& s);
void showDpm(PropertyShow& s);
void showDirectMapping(PropertyShow& s);
void showProtectionInfo(PropertyShow& s);
void showMaintenance(PropertyShow& s);
void showPowerSaving(PropertyShow& s);
void showPatrolRead(PropertyShow& s);
void showConsistencyCheck(PropertyShow& s);
void showBootDrive(PropertyShow& s);
void showCopyBack(PropertyShow& s);
void showPersonality(PropertyShow& s);
void showAutoConfig(PropertyShow& s);
void showAutoPdCache(PropertyShow& s);
void showJbodHostLed(PropertyShow& s);
void showFailEventOptions(PropertyShow& s);
void showBackplane(PropertyShow& s);
void showPci(PropertyShow& s);
void showBadBlocks(PropertyShow& s);
void showLinkConfig(PropertyShow& s);
void showPowerMonitor(PropertyShow& s);
void showIov(PropertyShow& s);

}  // namespace ctrlprops
