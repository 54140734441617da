// /cx show preservedcache and /cx/vx delete preservedcache [force]: lists the logical drives
// whose cache the controller preserved, and discards it (with force also deleting an offline VD).
#pragma once

#include <cstdint>
#include <string>

#include "command/TokenIds.h"
#include "commands/vd/LdCpFrame.h"

class Adapter;

class PreservedCacheCp : public LdCpFrame<PreservedCacheCp> {
public:
    explicit PreservedCacheCp(uint16_t) {}

    // Fills the extended (32-byte) or the basic (8-byte) map; the fetch's status.
    int getPrsrvdCacheBitmap(Adapter* adapter);
    bool isPrsrvdCacheEmpty() const;
    bool isLDinBitMap(int targetId) const;
    void buildStatusRow(uint8_t ctrl, uint8_t targetId, int errorCode, const std::string& message, json::Object& row);

protected:
    int run(CpController* cp, CmdObject* cmd) override;

private:
    uint8_t extendedMap[32] = {};
    uint64_t basicMap = 0;
    bool extended = false;
};
