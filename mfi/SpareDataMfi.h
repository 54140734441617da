// A hot spare's data: its VX_SPARE entry inside the configuration record (not owned).
#pragma once

#include "firmware/ConfigData.h"
#include "model/SpareData.h"

class SpareDataMfi : public SpareData {
public:
    explicit SpareDataMfi(Controller* controller) : SpareData(controller, nullptr) {}
    void setSpareEntry(const VX_SPARE* entry) { spareEntry = entry; }
    const VX_SPARE* getSpareEntry() const { return spareEntry; }
    // -1 without an entry.
    int32_t isEnclAffinity(uint8_t* out) override;
    int32_t isRevertible(uint8_t* out) override;

private:
    const VX_SPARE* spareEntry = nullptr;
};
