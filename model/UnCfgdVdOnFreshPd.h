// A new-VD request on unconfigured drives laid out in spans.
#pragma once

#include "model/RmData.h"
#include "model/UnConfiguredVd.h"

class UnCfgdVdOnFreshPd : public UnConfiguredVd {
public:
    UnCfgdVdOnFreshPd(Controller* controller) : UnConfiguredVd(controller, 0, 0, 0, 0, 0) {}
    ~UnCfgdVdOnFreshPd() override { delete candidates; }
    // Null when the controller's defaults cannot be read.
    static UnCfgdVdOnFreshPd* create(Controller* controller);

    // The configurable unconfigured drives, in order; the request keeps the list.
    int32_t buildPdList();
    ArrayList<PhysicalDevice*>* getCandidates() const { return candidates; }
    int32_t getConfigurableRaidLevelList(ArrayList<uint8_t>** out, uint8_t ssdOnly) override;
    int32_t isPdUsable(PhysicalDevice* pd);
    int32_t canAddPdToSpan(PhysicalDevice* pd);
    // The span-list field; the caller fills it and deletes it (lists only).
    SpanPdLists** getSpanPdLists() { return &spans; }
    int32_t getPdsPerSpan(uint8_t* out) const;
    // Rounded down to even for levels 1 and 32.
    int32_t setPdsPerSpan(uint8_t count);
    int32_t isSpanLayoutValid(uint8_t* out);
    int32_t getAvailableSize(uint64_t* out) override;
    int32_t computeVdSize(uint64_t* out, uint64_t requested) override;
    int32_t checkVdSize(uint64_t* out) override;
    // Candidates per span for the level's minimum span count, within its drive limits.
    int32_t getPossiblePdsPerSpan(uint8_t* out);
    // New lists (the caller's) of the SAS and of the SATA candidates.
    int32_t getSasCandidates(ArrayList<PhysicalDevice*>** out) { return candidatesOf(2, out); }
    int32_t getSataCandidates(ArrayList<PhysicalDevice*>** out) { return candidatesOf(3, out); }

private:
    int32_t candidatesOf(uint8_t interface, ArrayList<PhysicalDevice*>** out);

    uint8_t pdsPerSpan = 0;
    SpanPdLists* spans = nullptr;                      // not owned
    ArrayList<PhysicalDevice*>* candidates = nullptr;  // owned list
};

// Smallest coerced size of a list, and of all spans; 0 for none.
uint64_t getMinPdSizeOfList(ArrayList<PhysicalDevice*>* list);
uint64_t getMinPdSizeOfSpans(SpanPdLists* spans);
