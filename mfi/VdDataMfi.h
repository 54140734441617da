// A VD's data on a RAID-family controller, answered from its LD record of the configuration.
#pragma once

#include "firmware/LdRecords.h"
#include "mfi/UnansweredData.h"
#include "mfi/VdIdMfi.h"

class Span;

// Owns its id and its spans. The LD properties and parameters it answers from belong to the
// configuration record (or, for a planned VD, to the object itself).
class VdDataMfi : public VdDataUnanswered {
public:
    VdDataMfi(Controller* controller, VdIdMfi* id) : VdDataUnanswered(controller, id) {}
    ~VdDataMfi() override;

    void setLdPropertiesEntry(const VX_LD_PROPERTIES* entry) { properties = entry; }
    void setLdParametersEntry(const VX_LD_PARAMETERS* entry) { parameters = entry; }
    // A planned VD's own values (no configuration record behind it).
    void setOwnRecord(uint8_t prl, uint8_t stripeSize, uint8_t currentCache, uint8_t defaultCache, uint8_t encryption);

    int32_t getName(std::string* out) override;
    int32_t getDefaultCachePolicy(uint8_t* out) override;
    int32_t getAccessPolicy(uint8_t* out) override;
    int32_t getDiskCachePolicy(uint8_t* out) override;
    int32_t getCurrentCachePolicy(uint8_t* out) override;
    int32_t getPrlR1E(uint8_t* out) override;
    int32_t getPrl(uint8_t* out) override;
    int32_t getRlq(uint8_t* out) override;
    int32_t getSrl(uint8_t* out) override;
    int32_t getStripeSize(uint8_t* out) override;
    int32_t getNumDrivesPerSpan(uint8_t* out) override;
    int32_t getSpanDepth(uint8_t* out) override;
    int32_t getState(uint8_t* out) override;
    int32_t getNoBgi(uint8_t* out) override;
    int32_t getEncryptionType(uint8_t* out) override;
    int32_t getPowerPolicy(uint8_t* out) override;
    int32_t addSpan(Span* span) override;
    int32_t getSpanList(ArrayList<Span*>** out) override;
    int32_t getStartBlock(uint64_t* out) override;
    int32_t getDataSizeInBlocks(uint64_t* out) override;
    int32_t markHasFrnCfgDrive() override {
        hasFrnCfgDrive = 1;
        return 0;
    }

private:
    const VX_LD_PROPERTIES* properties = nullptr;  // not owned, unless it is ownProperties
    const VX_LD_PARAMETERS* parameters = nullptr;
    VX_LD_PROPERTIES ownProperties = {};
    VX_LD_PARAMETERS ownParameters = {};
    ArrayList<Span*>* spanList = nullptr;  // owned, with its spans
    uint8_t hasFrnCfgDrive = 0;
};
