// The hot-spare block of a drive report, from the model's Spare element.
#pragma once

#include <cstdint>

#include "document/json/Json.h"

class PhysicalDevice;
class Spare;

// Adds "Type", "Enclosure Affinity", "Revertible" and, for a dedicated spare, "Dedicated
// Array(s)" to info. A failed property read reads as "No". Always 0.
int32_t getSpareInfo(Spare* spare, json::Object& info);
// The block of the drive's spare, when it is one; 0 and nothing added otherwise.
int32_t getPdSpareInfo(PhysicalDevice* pd, json::Object& info);
