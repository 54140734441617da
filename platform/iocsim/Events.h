// The adapter's event sources in the simulated driver state: the driver's event log (MPI event
// records with 32-bit sequence numbers, kept as a ring of the log's depth) and the firmware's IOC
// log page 0 (48-byte entries with 16-bit sequence numbers); and the changes that produce events.
#pragma once

#include <cstdint>
#include <vector>

#include <nlohmann/json.hpp>

namespace iocsim {

using json = nlohmann::json;

const uint32_t kEventRecord = 200;
const uint32_t kEventData = 192;
const uint32_t kLogEntry = 48;

// Appends a driver event (data up to 192 bytes); the oldest leave beyond the log's depth.
void appendDriverEvent(json& adapter, uint32_t type, const std::vector<uint8_t>& data);
// Writes the driver's events as 200-byte records into payload, at most room of them.
void reportDriverEvents(const json& adapter, uint8_t* payload, uint32_t room);

// Appends a firmware log entry: time stamp, log code, log data (up to 20 bytes).
void appendLogEntry(json& adapter, uint64_t timeStamp, uint32_t logCode, const std::vector<uint8_t>& data);
// IOC log page 0 built from the adapter's "firmwareLog", with its attribute bits; false when the
// adapter keeps no such log.
bool firmwareLogPage(const json& adapter, std::vector<uint8_t>* page, uint8_t* attributes);
// A written log page clears the log.
void clearFirmwareLog(json& adapter);

// The events of a hard reset: discovery started, every SAS device and NVMe drive added, discovery
// completed; and the firmware's start-up entry with its PCI ids.
void resetEvents(json& adapter);
// Takes a device out of the topology with the topology change its leaving causes; false when no
// device has that handle.
bool removeDevice(json& adapter, uint16_t handle);

}  // namespace iocsim
