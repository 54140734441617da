// Texts of firmware status codes: the default table and the OEM table.
#pragma once

#include <cstdint>

struct FwStatusRow {
    uint32_t code;
    const char* text;
};

extern const FwStatusRow* const fwStatusTable;
extern const FwStatusRow* const oemFwStatusTable;

// Byte sizes; divide by sizeof(FwStatusRow) for the row count.
uint32_t getFwStatusTableSize();
uint32_t getOemFwStatusTableSize();
