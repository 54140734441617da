// The connector table both libraries build from manufacturing page 7: one entry per receptacle
// that has phys on it, packed to the front.
#pragma once

#include <cstdint>

namespace qxcore {

const uint32_t kConnectorTableSize = 168;
const uint32_t kMaxReceptacles = 8;
// Manufacturing page 7 up to its first connector entry: the header, the name and the phy count.
const uint32_t kConnectorPageHead = 36;

// The connector entries of manufacturing page 7 as read (len7 bytes): its phy count, bounded by
// the entries the page holds.
uint32_t ConnectorEntryCount(const uint8_t* mfg7, uint32_t len7);
// The receptacle id of connector entry i (below ConnectorEntryCount).
uint8_t ConnectorReceptacle(const uint8_t* mfg7, uint32_t i);

// What each library logs while the table is built.
struct ConnectorLog {
    // A phy whose receptacle id is outside 1..kMaxReceptacles (the phy is skipped).
    void (*invalidReceptacle)(uint8_t receptacle, uint32_t phy);
    // One receptacle slot before packing; may be null.
    void (*slot)(uint32_t receptacle, uint8_t phys0to7, uint8_t phys8to15, const char* name);
};

// Fills the caller's table (cleared here) from the page as read (len7 bytes). The number of
// connectors.
uint32_t FillConnectorTable(const uint8_t* mfg7, uint32_t len7, uint8_t* table, const ConnectorLog& log);

// The receptacle id of the first connector entry of manufacturing page 7 (as read, len7 bytes)
// whose name matches a device page's 4-character connector name: all four characters agree, or
// the first ones do and then the entry's name ends or the device's has a blank. An entry without
// a name, or a device name that starts with a blank, matches nothing. False when none matches.
bool FindConnectorReceptacle(const uint8_t* mfg7, uint32_t len7, const uint8_t* deviceName, uint8_t* receptacle);

}  // namespace qxcore
