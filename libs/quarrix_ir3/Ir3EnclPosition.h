// Where an enclosure sits: its level and position from SAS enclosure page 0, the controller
// connector it hangs off from manufacturing page 7, and the enclosure of a processor device.
#pragma once

#include <cstdint>

namespace qxir3 {

// The position fields of an enclosure list record.
struct EnclPosition {
    uint8_t level;    // enclosure level (plain list byte 12)
    uint8_t value;    // chassis slot, enclosure level or OEM byte (extended byte 19)
    uint8_t kind;     // 2 chassis slot, 5 managed by the IOC, 0 otherwise (extended byte 21)
    bool sesByFlags;  // flags bit 7: the enclosure is listed as SES
    bool readOk;
};

// Reads SAS enclosure page 0 of the enclosure device's enclosure; who names the caller in the log.
// settle: the extended list's second read after 5 seconds while flags bits 6 and 7 are both set.
EnclPosition GetEnclPosition(uint32_t ctrlId, uint16_t enclDevId, bool settle, const char* who);

// The connector (receptacle id - 1) of the enclosure device's parent: *written false when no
// connector of manufacturing page 7 matches or a page cannot be read. 0x8015 when a buffer
// cannot be allocated, else 0.
uint32_t GetEnclConnector(uint32_t ctrlId, uint16_t enclDevId, const char* who, uint8_t* connector, bool* written);

// The device id of the first cache entry with this SEP bus and target; 0xFFFF when none.
uint16_t GetEnclDeviceIdBySepBusId(uint32_t ctrlId, uint8_t sepBus, uint8_t sepTarget);

}  // namespace qxir3
