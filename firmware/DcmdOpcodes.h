// DCMD and driver-command opcodes, named from the opcode vocabulary.
#pragma once

#include <cstdint>

enum : uint32_t {
#define DCMD(name, opcode, rule, length, direction, forced) name = opcode,
#define DCMD_PRV(name, opcode, rule, length, direction) name = opcode,
#define DRIVER(name, opcode, rule, length, direction) name = opcode,
#include "firmware/DcmdOpcodes.def"
#undef DCMD
#undef DCMD_PRV
#undef DRIVER
};
