// SES page reads of an enclosure's own device and the slot count of an enclosure, with its lowest
// slot number and the devices in its slots.
#pragma once

#include <cstdint>

#include "quarrix_it/QuarrixIt.h"

namespace qxit {

const uint32_t kEnclConfigSize = 2048;
const uint32_t kEnclConfigHeader = 16;
const uint32_t kSesPageSize = 2048;
const uint32_t kErrNoSlotCount = 0x8042;

// RECEIVE DIAGNOSTIC RESULTS of one page from the enclosure's own device: length bytes into buffer.
uint32_t GetEnclosurePages(uint32_t ctrlId, uint16_t enclDeviceId, uint8_t pageCode, uint32_t length, uint8_t* buffer);
// The configuration record: a 16-byte header (configuration, vendor, type header and type text
// lengths) and the configuration page from byte 16, in a buffer of kEnclConfigSize bytes.
uint32_t FireEnclConfig(uint32_t ctrlId, uint16_t enclDeviceId, uint8_t* config);

// Command 8.0: the configuration record of the enclosure device id at +8 (the header alone into a
// buffer below kEnclConfigSize bytes).
uint32_t GetEnclConfig(QxLibCmdParam* packet);

// One type descriptor header of a configuration record.
struct SesTypeHeader {
    uint8_t elementType;
    uint8_t possibleElements;
};
// The type descriptor headers of the primary subenclosure, at most max of them; answers the number.
uint32_t SesTypeHeaders(const uint8_t* config, SesTypeHeader* headers, uint32_t max);

// The enclosure's slot count. *hasSlotOffset and *slotOffset (0xFFFF when none) tell its lowest
// slot number; with pdIdList, up to maxIds ids of the drives in its occupied slots are stored
// there, found in pdList (the device list). config may be null (then it is read when needed).
uint16_t GetEnclSlotCount(uint32_t ctrlId, uint16_t enclDeviceId, const uint8_t* config, uint8_t* hasSlotOffset,
                          uint16_t* slotOffset, uint16_t* pdIdList, uint32_t maxIds, const uint8_t* pdList);

}  // namespace qxit
