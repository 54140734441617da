// Registry complaints: diagnostics on standard error, never part of an answer.
#pragma once

#include <cstdint>

void reportSlotFull(unsigned count, unsigned id);
void reportIdOutOfRange(unsigned id);
