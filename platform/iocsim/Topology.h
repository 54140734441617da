// The simulated topology behind an adapter: its devices and enclosures kept as one model in the
// adapter's "topology" member, from which the device and enclosure pages and the targets' SCSI
// answers are derived, so they always agree.
#pragma once

#include <cstdint>
#include <vector>

#include <nlohmann/json.hpp>

namespace iocsim {

using json = nlohmann::json;

const uint8_t kExtSasDevice = 0x12;
const uint8_t kExtSasEnclosure = 0x15;
const uint8_t kExtPcieDevice = 0x1D;

// The bytes of a device or enclosure page derived from the topology. False when the page is not
// one of the topology's, or when no device answers the address (the end of an enumeration).
bool topologyPage(const json& adapter, uint8_t extType, uint8_t number, uint32_t address, std::vector<uint8_t>* page);

// The SAS device-information word of a topology device.
uint32_t topologyDeviceInfo(const json& device);

// Answers a SCSI IO request frame (function 0x00) for a topology target; data goes to dataIn
// within dataInSize. Writes the reply and answers the IOC status.
uint16_t topologyScsiIo(const json& adapter, const uint8_t* frame, uint32_t frameSize, uint8_t* reply,
                        uint32_t replySize, uint8_t* dataIn, uint32_t dataInSize);

}  // namespace iocsim

namespace iocsim {

// Answers an enclosure processor request (function 0x18) addressed by enclosure handle and slot:
// reads or writes the slot's status word kept in the enclosure's "slotStatus". Sets *changed on a
// write. Answers the IOC status.
uint16_t topologySep(json& adapter, const uint8_t* frame, uint32_t frameSize, uint8_t* reply, uint32_t replySize,
                     bool* changed);

}  // namespace iocsim

namespace iocsim {

// The SES diagnostic page an enclosure's processor device answers; false for a page it lacks.
bool topologySesPage(const json& adapter, const json& sep, uint8_t pageCode, std::vector<uint8_t>* page);

}  // namespace iocsim
