// SHA-256, for the verifiers the simulated firmware keeps in place of security keys.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace simfw {

std::array<uint8_t, 32> sha256(const uint8_t* data, size_t size);

}  // namespace simfw
