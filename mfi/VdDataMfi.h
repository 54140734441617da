// A VD's data on a RAID-family controller: the cached LD info with its staged property writes,
// the VD's operations and their validity tests, block reads and the partition scan.
#pragma once

#include <memory>
#include <vector>

#include "firmware/LdRecords.h"
#include "mfi/VdIdMfi.h"
#include "model/VdData.h"

class Adapter;
class PhysicalDevice;
class RaidManager;
class Span;

// Owns its id, its spans and every LD info it fetched (answers handed out may point into
// them). The LD properties and parameters it starts from belong to the configuration record
// (or, for a planned VD, to the object itself); setters never write into the record.
class VdDataMfi : public VdData {
public:
    enum : uint32_t { kSectorBufferSize = 4096, kMaxReconDrives = 32, kMaxNameLength = 15 };

    VdDataMfi(Controller* controller, VdIdMfi* id) : VdData(controller, id) {}
    // A planned VD answering from its own blocks.
    VdDataMfi(Controller* controller, VdIdMfi* id, uint8_t prl, uint8_t stripeSize, uint8_t currentCachePolicy,
              uint8_t defaultCachePolicy, uint8_t encryptionType, uint8_t powerPolicy);
    ~VdDataMfi() override;

    void setLdPropertiesEntry(const VX_LD_PROPERTIES* entry) { ldProperties = entry; }
    void setLdParametersEntry(const VX_LD_PARAMETERS* entry) { ldParameters = entry; }
    // A planned VD's own values (no configuration record behind it).
    void setOwnRecord(uint8_t prl, uint8_t stripeSize, uint8_t currentCache, uint8_t defaultCache, uint8_t encryption);

    uint16_t targetId() const;
    uint16_t seqNum() const;
    uint32_t ldRef() const { return ldReference(static_cast<uint8_t>(targetId()), seqNum()); }

    // Fetch or reuse the LD info; the fetch's status.
    int32_t getVxLdInfo();
    int32_t getVxLdProperties();
    int32_t getVxLdParameters();
    // The cached LD info, or null.
    const VX_LD_INFO* cachedLdInfo() const { return ldInfo; }
    const VX_LD_PROPERTIES* currentProperties() const { return ldProperties; }
    const VX_LD_PARAMETERS* currentParameters() const { return ldParameters; }

#define RAV_VD_OP(result, name, params, args) result name params override;
#include "model/VdDataOps.def"
#undef RAV_VD_OP

    // Not part of the interface: used by the report builders.
    int32_t getSSCDType(uint8_t* out);
    int32_t isSscdType2();
    int32_t getNumberOfDrives(uint8_t* out);
    int32_t areAllPdsPhyType2();
    int32_t isSchedCcOn(uint8_t* out);
    int32_t getCacheDetails(uint8_t targetId, std::string* text);
    int32_t getDgIndex(uint8_t targetId, uint32_t* out);
    int32_t getRAIDLvl(std::string* level);
    // The fetched allowed-operations words; supported is 1 when the controller validates.
    int32_t refreshAllowedOps(uint8_t* supported);
    // The controller's model and adapter; -1 when either is missing.
    int32_t getModel(RaidManager** rm, Adapter** adapter);
    // The VD's drives (a list of capacity 32); the query's status.
    int32_t getDrives(ArrayList<PhysicalDevice*>* list);

    // Partition-scan results of the last scan.
    uint8_t hasBootFlag() const { return _hasBootPartition; }
    uint8_t hasUserFlag() const { return _hasUserPartition; }
    int32_t scanPartitions();

private:
    int32_t startVdOperations(uint32_t opcode, uint8_t value);
    int32_t sendLdRefCommand(uint32_t opcode, uint8_t byte4);
    // The properties a setter may change: the fetched record or the VD's own copy.
    VX_LD_PROPERTIES* writableProperties();
    VX_LD_PARAMETERS* writableParameters();
    // A validity test in its out-parameter form over one bit of the words.
    int32_t validBit(const char* name, uint32_t bit, bool inverted, uint8_t* valid);
    // A validity test in its bool form; a failed fetch answers "not allowed".
    int32_t allowedBit(const char* name, uint32_t bit, bool whenNotValidating);
    int32_t progressBit(const char* name, uint32_t bit, uint8_t* out);

    uint8_t _hasBootPartition = 0;
    uint8_t _hasUserPartition = 0;
    uint8_t hasFrnCfgDrive = 0;
    uint8_t updatePending = 0;
    const VX_LD_PROPERTIES* ldProperties = nullptr;
    const VX_LD_PARAMETERS* ldParameters = nullptr;
    VX_LD_INFO* ldInfo = nullptr;  // the last of fetched, or null
    std::vector<std::unique_ptr<VX_LD_INFO>> fetched;
    VX_LD_PROPERTIES ownProperties = {};
    VX_LD_PARAMETERS ownParameters = {};
    VX_LD_PROPERTIES stagedFrom = {};  // the properties as beginUpdate found them
    uint8_t allowedOps[4] = {};
    uint8_t allowedOpsExt[8] = {};
    ArrayList<Span*>* spanList = nullptr;  // owned, with its spans
};
