// A span's data: its VX_LD_SPAN entry inside the configuration record (not owned).
#pragma once

#include "firmware/LdRecords.h"
#include "model/SpanData.h"

class SpanDataMfi : public SpanData {
public:
    explicit SpanDataMfi(Controller* controller) : SpanData(controller, nullptr) {}
    void setSpanEntry(const VX_LD_SPAN* entry) { spanEntry = entry; }
    // -1 without an entry.
    int32_t getStartBlock(uint64_t* out) override;
    int32_t getNumBlocks(uint64_t* out) override;

private:
    const VX_LD_SPAN* spanEntry = nullptr;
};
