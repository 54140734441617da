// Capacity texts (1.500 MB, 3.637 TiB, 1.00 TB), typed sizes to block counts, and decimal digits.
#pragma once

#include <cstdint>

// Every output buffer of these functions must hold this many bytes.
const unsigned kSizeTextMax = 32;

// Size units of sizeToBlocks.
enum SizeUnit : uint16_t { SIZE_UNIT_KB = 0, SIZE_UNIT_MB = 1, SIZE_UNIT_GB = 2, SIZE_UNIT_TB = 3 };

int utoa(uint32_t value, char* out);
// value in 1,024ths: integer part, a point, three truncated decimals and a blank.
int formatThousandths(uint64_t value, char* out);
// Kilobytes as the largest power-of-1,024 unit that keeps the number at 1 or more.
int formatSizeKB(uint64_t kilobytes, char* out);
int formatSizeKiB(uint64_t kilobytes, char* out);
int formatSizeKBAlt(uint64_t kilobytes, char* number, char* unit);
// The decimal capacity printed on drive labels, "%.2f GB" and up.
int formatNominalSize(uint64_t sectors, char* out, uint32_t sectorSize);
// "10.5" as integer part 10 and fraction 500 (thousandths).
int parseDecimalSize(const char* text, uint64_t* integerPart, uint32_t* thousandths);
// A typed size as a count of 512-byte blocks.
int sizeToBlocks(uint16_t unit, uint64_t integerPart, uint32_t thousandths, bool hasFraction, uint64_t* blocks);
