// A VD's id on a RAID-family controller: target id and sequence number.
#pragma once

#include <cstdint>

#include "model/RaidElementId.h"

class VdIdMfi : public VdId {
public:
    enum : uint16_t { kNoSeqNum = 0xFFFF, kPlannedTargetId = 255 };

    VdIdMfi(uint16_t targetId, uint16_t seqNum) : VdId(targetId), seqNum(seqNum) {}
    uint16_t getTargetId() const override { return getId(); }
    uint16_t getSeqNum() const { return seqNum; }
    void setTargetId(uint16_t targetId) { setId(targetId); }
    void setSeqNum(uint16_t value) { seqNum = value; }
    bool isEqual(const VdId* other) const override {
        const VdIdMfi* o = dynamic_cast<const VdIdMfi*>(other);
        return o != nullptr && o->getTargetId() == getTargetId() && o->seqNum == seqNum;
    }

private:
    uint16_t seqNum;
};
