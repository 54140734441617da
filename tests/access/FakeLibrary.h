// A recording stand-in for the library entry point: keeps each packet and a copy of its data block.
#pragma once

#include <cstdint>
#include <cstring>
#include <functional>
#include <vector>

#include "firmware/QxLibCmd.h"

struct RecordedPacket {
    QxLibCmdParam packet;
    std::vector<uint8_t> block;  // the data block as the library received it
};

class FakeLibrary {
public:
    static FakeLibrary& get() {
        static FakeLibrary instance;
        return instance;
    }

    // The entry point handed to the provider.
    static int entry(QxLibCmdParam* packet) { return get().call(packet); }

    void reset() {
        packets.clear();
        status = 0;
        onCall = nullptr;
    }

    std::vector<RecordedPacket> packets;
    int status = 0;
    // Acts as the library would on the block (writes replies, lengths).
    std::function<void(QxLibCmdParam*, uint8_t*)> onCall;

private:
    int call(QxLibCmdParam* packet) {
        RecordedPacket r;
        r.packet = *packet;
        uint8_t* block = reinterpret_cast<uint8_t*>(static_cast<uintptr_t>(packet->pData));
        if (block != nullptr) r.block.assign(block, block + packet->dataSize);
        packets.push_back(r);
        if (onCall) onCall(packet, block);
        return status;
    }
};

inline uint32_t u32At(const uint8_t* p, uint32_t offset) {
    uint32_t v;
    std::memcpy(&v, p + offset, sizeof(v));
    return v;
}

inline uint16_t u16At(const uint8_t* p, uint32_t offset) {
    uint16_t v;
    std::memcpy(&v, p + offset, sizeof(v));
    return v;
}
