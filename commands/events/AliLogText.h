// Console text of the support-log report: formatted lines through the console catalogue.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace alilog {

// printf into a bounded text (at most 2,047 characters).
__attribute__((format(printf, 1, 2))) std::string fmt(const char* format, ...);
// Prints text unchanged (catalogue entry 1).
void say(const std::string& text);
// One line break (entry 2), n times.
void newlines(int n = 1);
// A fixed-size text field of a record, up to its first NUL, as the console shows it.
std::string field(const void* record, size_t at, size_t size);
uint16_t u16(const uint8_t* r, size_t at);
uint32_t u32(const uint8_t* r, size_t at);
uint64_t u64(const uint8_t* r, size_t at);
// Blocks in MB: blocks / 2048 for a block size of 0 or 512, else blocks × (size / 1024) / 1024.
uint64_t sizeMb(uint64_t blocks, uint16_t blockSize);

}  // namespace alilog
