// What the simulated firmware models: each handled opcode with its family, for checks of the table.
#pragma once

#include <cstdint>
#include <vector>

namespace simfw {

struct ModelledOpcode {
    uint32_t opcode;
    const char* family;
};

// Every row of every family, in family order.
std::vector<ModelledOpcode> modelledOpcodes();

}  // namespace simfw
