// A physical drive of a RAID-family controller: its cached drive-info record, state changes,
// hot spares, drive operations, pass-through queries, counters and configuration look-ups.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "firmware/PdInfo.h"
#include "log/DebugLog.h"
#include "model/PdData.h"

class Adapter;
class DpParams;
class PdIdMfi;
class RaidManager;

class PdDataMfi : public PdData {
public:
    enum : uint32_t {
        kDffSize = 32,
        kSmartCarrierSize = 256,
        kSpareRecordSize = 40,
        kMaxSpareArrays = 16,
        kIdentifySize = 512,
        kNvmeIdentifySize = 4096,
    };
    // SMART sub-commands of HandleSmartCommand.
    enum : uint8_t { kSmartReadData = 0, kSmartReadThresholds = 1, kSmartReadLog = 2, kSmartWriteLog = 4 };
    // Size of the address record of GetBlockInfo (16-bit fields up to offset 20).
    enum : uint32_t { kBlockAddressSize = 22 };
    // Rounds of the spin-up retry while the firmware answers "in progress".
    enum : uint32_t { kSpinUpRetries = 12, kSelfTestPolls = 40 };

    // The waits between retries (nanoseconds): the spin-up retry's and the self-test poll's.
    struct RetryWaits {
        uint64_t spinUpNs;
        uint64_t selfTestNs;
    };
    static constexpr RetryWaits kRetryWaits = {5000000000ull, 3000000000ull};

    PdDataMfi(Controller* controller, PdIdMfi* id) : PdDataMfi(controller, id, kRetryWaits) {}
    // With other waits (a test's, none).
    PdDataMfi(Controller* controller, PdIdMfi* id, const RetryWaits& waits);
    ~PdDataMfi() override;

#define RAV_PD_OP(result, name, params, args) result name params override;
#include "model/PdDataOps.def"
#undef RAV_PD_OP
    // The record's enclosure and slot; once the record is at hand, the two reads' lines are
    // written from memory.
    int32_t getEnclSlot(uint16_t* encl, uint8_t* slot) override;
    int32_t getListedFwState(uint16_t* out) override;
    int32_t readRecord() override { return getVxPdInfo(); }
    int32_t recordStatus() const override { return fetchStatus; }

    PdIdMfi* getPdId() const { return pdId; }

    // The drive's drive group, span and arm; `valid` (optional) tells whether span and arm hold.
    int32_t getPdConfigInfo(uint8_t* dg, uint8_t* span, uint8_t* arm, uint8_t* valid = nullptr);
    // The record as cached, or null (no fetch).
    const _VX_PD_INFO* cachedInfo() const { return info.get(); }
    // The smart-carrier record of the last PdSmartCarrierInfo, or null.
    const uint8_t* cachedSmartCarrier() const { return smartCarrier.get(); }
    // The SMART/DFF record: 0 and the record, or the fetch status.
    int32_t getDffInfo(const uint8_t** out);
    // Fills the allowed-operations word when the firmware validates drive operations.
    int32_t doesFWSupportPdValidation(uint8_t* supported);
    int32_t isSMARTSupported();

    // Pass-through queries.
    int32_t getSATAPDRevision(char* buffer, uint32_t size, uint8_t* length);
    int32_t getSASDriveInqInfo(char* buffer, uint32_t size);
    uint8_t isDrivePageSupported(uint8_t pageCode);
    uint8_t isDriveLogPageSupported(uint8_t pageCode);
    int32_t getSasSataBridgeVersion(uint8_t* buffer158, uint16_t deviceId);
    int32_t readSector(uint8_t* buffer, uint32_t bufferSize, uint32_t lba, uint32_t count);
    int32_t getNVMeIdentityData(uint8_t* buffer4096);
    static uint8_t getNVMeMaxWidth(uint8_t code);
    int32_t getPdTemparatureData(uint8_t* buffer32);

    // SMART through STP: 0 when the command succeeded, 1 when it failed. `flag` selects the SCT
    // data log (0xE1) instead of the command log (0xE0) for the log types.
    int32_t HandleSmartCommand(uint8_t type, uint8_t flag, uint8_t* buffer, uint32_t length);
    int32_t SmartGetCommandStatus();
    int32_t SSDSmartReadData(uint8_t* buffer, uint32_t length);
    int32_t SSDSmartSendCommand(uint8_t* buffer, uint32_t length);
    int32_t DiagIdentify(uint8_t* buffer512);
    // `address` holds kBlockAddressSize bytes; its block field (offset 16) may be replaced.
    int32_t GetBlockInfo(uint16_t unused, uint8_t* address, uint32_t* code);
    // A standard INQUIRY of 255 bytes into a 256-byte buffer.
    int32_t standardInquiry(uint8_t* buffer256);
    // Sends one SCSI command to the drive (frame command 4).
    int32_t sendScsi(const uint8_t* cdb, uint8_t cdbLength, void* data, uint32_t length, uint8_t direction);
    // Sends one SATA command (register FIS) through STP.
    int32_t sendAta(const uint8_t* fis20, void* data, uint32_t length, uint8_t direction);
    int32_t getSASPdPOH(uint8_t* buffer32);
    int32_t requestSenseData(uint32_t* key, uint32_t* asc, uint32_t* ascq, std::string* errorText);
    // The connectors serving one port, appended to `text`.
    int32_t getConnectorName(uint8_t port, std::string* text, uint8_t noWidth);

    // The WWN text of the drive report; empty when the record gives none.
    std::string getPdWwn();

private:
    // Sleeps between retries (the platform sleep).
    static void waitNs(uint64_t ns);

    // askAgainIfBusy: the read of the drive lists, asked once more when busy.
    int32_t getVxPdInfo(bool askAgainIfBusy = false);
    int32_t getVxPdDFFInfo();
    int32_t getVxPdSmartCarrierInfo();
    int32_t send(uint32_t opcode, const uint8_t* mbox12, void* data, uint32_t size, bool askAgainIfBusy = false);
    int32_t refCommand(uint32_t opcode, const char* what, int level);
    uint8_t listsPage(const uint8_t* cdb10, uint8_t pageCode, const char* what);
    int32_t suspendResume(uint32_t opcode, uint8_t resume, const char* what);
    int32_t getModel(RaidManager** rm, Adapter** adapter);
    int32_t allowedBit(uint32_t bit, uint8_t* out, const char* what);
    uint16_t logId() const;
    int32_t findConnectorIndex(uint8_t* index, uint8_t flag);
    int32_t enclosureChecks(uint8_t flag, Adapter** adapter);

    PdIdMfi* pdId;
    const RetryWaits waits;
    std::unique_ptr<_VX_PD_INFO> info;
    std::unique_ptr<uint8_t[]> smartCarrier;
    std::unique_ptr<uint8_t[]> dff;
    uint32_t allowedOps = 0;
    uint16_t frnFwState = 0xFFFF;
    uint8_t frnPdFlag = 0;
    bool listedBusy = false;     // the lists' read of the record answered busy twice
    int32_t fetchStatus = 0;     // of the record's last fetch
    KeptLogLines enclSlotLines;  // of getEnclDeviceId and getSlotNumber over the record at hand
};
