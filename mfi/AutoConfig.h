// The configuration-add record that automatic configuration fills and commits.
#pragma once

#include <cstdint>
#include <vector>

// createAutoConfig sizes the bytes for the controller's limits (arrays and LDs) and fills them
// as a VX_CONFIG_DATA; commitAutoConfig sends them and empties them whatever the status.
struct AutoConfigRecord {
    std::vector<uint8_t> bytes;
};
