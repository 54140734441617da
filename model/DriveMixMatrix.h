// Which drive classes may share a virtual drive, from three controller flags.
#pragma once

#include <cstdint>

// Drive classes: bit 1 marks a solid-state drive, bit 0 an interface other than SAS.
enum DriveClass : uint8_t { kSasHdd = 0, kOtherHdd = 1, kSasSsd = 2, kOtherSsd = 3 };

// One matrix per controller model: filled once, by the model's first refresh with an
// adapter, and empty (everything refused) until then.
class DriveMixMatrix {
public:
    int32_t set(uint8_t hddSsdMix, uint8_t ssdInterfaceMix, uint8_t hddInterfaceMix);
    uint8_t isAllowed(uint8_t a, uint8_t b) const { return (a > 3 || b > 3) ? 0 : cells[a][b]; }
    uint8_t getHddSsdMix() const { return hddSsdMix; }
    uint8_t getSsdInterfaceMix() const { return ssdInterfaceMix; }
    uint8_t getHddInterfaceMix() const { return hddInterfaceMix; }
    bool isReady() const { return ready != 0; }

private:
    uint8_t hddSsdMix = 0;
    uint8_t ssdInterfaceMix = 0;
    uint8_t hddInterfaceMix = 0;
    uint8_t cells[4][4] = {};
    uint8_t ready = 0;
};
