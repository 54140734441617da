// The platform security-protocol pages of a controller (manufacturing extended pages 49 to 52)
// and the names of their algorithm bits.
#pragma once

#include <cstdint>
#include <string>

namespace json {
class Object;
}  // namespace json

class Adapter;

namespace secpages {

const uint32_t kPage49Size = 16;
const uint32_t kPage50Size = 176;
const uint32_t kPage51Size = 32;
const uint32_t kPage52Size = 20;

// "SPDM" with "-v1,v2..." from page 52 when versionsRead, "CERBERUS", or empty.
std::string protocolText(const uint8_t* page49, const uint8_t* page52, bool versionsRead);

// The ", "-joined names of the set bits of a mask.
void getBaseAlgorithmNames(uint32_t mask, std::string& text);
void getHashAlgorithmNames(uint32_t mask, std::string& text);
void getMeasurementAlgorithmNames(uint8_t mask, std::string& text);

// The "Security Protocol properties" members read through the Adapter; 0, or the status of the
// first of pages 49, 50 and 51 that could not be read (nothing added then).
int32_t addSecurityDetails(Adapter* adapter, json::Object& section);

}  // namespace secpages
