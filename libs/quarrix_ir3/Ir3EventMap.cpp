// Event times and description texts of the IR3 library's event records.
#include "libs/quarrix_ir3/Ir3EventMap.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "libs/quarrix_ir3/Ir3Debug.h"
#include "qxcore/QxEventTime.h"

namespace qxir3 {

namespace {

const uint32_t kCdbMax = 16;
const uint32_t kSenseMax = 64;
const uint32_t kCdbAt = 8;     // within the type-1 block, which starts at the PD
const uint32_t kSenseAt = 24;  // within the type-1 block

struct TypeCount {
    uint32_t type;
    uint32_t count;
};
const TypeCount kTypeCounts[] = {{1, 2},  {2, 1},  {6, 4},  {7, 2},  {8, 3},  {10, 1}, {12, 2}, {13, 3},
                                 {14, 2}, {15, 3}, {21, 3}, {22, 1}, {23, 2}, {26, 3}, {34, 3}};

struct StateText {
    uint32_t state;
    const char* text;
};
const StateText kLdStates[] = {
    {0, "OFFLINE(%x)"}, {1, "PARTIALLY DEGRADED(%x)"}, {2, "DEGRADED(%x)"}, {3, "OPTIMAL(%x)"}};
const StateText kPdStates[] = {
    {0, "UNCONFIGURED_GOOD(%x)"}, {1, "UNCONFIGURED_BAD(%x)"}, {2, "HOT SPARE(%x)"}, {16, "OFFLINE(%x)"},
    {17, "FAILED(%x)"},           {20, "REBUILD(%x)"},         {24, "ONLINE(%x)"}};

struct Piece {
    char s[128];
};

Piece ldText(uint32_t ld) {
    Piece p;
    snprintf(p.s, sizeof(p.s), "LD %02x", ld & 0xFFFF);
    return p;
}

Piece pdText(uint32_t pd) {
    Piece p;
    snprintf(p.s, sizeof(p.s), "PD %02x(e%d/s%d)", pd & 0xFFFF, (pd >> 16) & 0xFF, pd >> 24);
    return p;
}

Piece progressText(uint32_t progress) {
    uint32_t hundredths = (progress & 0xFFFF) * 10000 / 65535;
    Piece p;
    snprintf(p.s, sizeof(p.s), "%u.%02u%%(%us)", hundredths / 100, hundredths % 100, progress >> 16);
    return p;
}

template <size_t N>
Piece stateText(const StateText (&table)[N], uint32_t state) {
    const char* format = "UNKNOWN(%x)";
    for (const StateText& row : table)
        if (row.state == state) format = row.text;
    Piece p;
    snprintf(p.s, sizeof(p.s), format, state);
    return p;
}

Piece ldPropText(const uint8_t* block) {
    Piece p;
    snprintf(p.s, sizeof(p.s), "[ID=%02x,cp=%02x,ap=%x,dc=%x,dbgi=%x]", block[0], block[23], block[21], block[22],
             block[24]);
    return p;
}

// Bytes as " %02x" each.
Piece hexBytes(const uint8_t* bytes, uint32_t n) {
    Piece p;
    p.s[0] = 0;
    size_t used = 0;
    for (uint32_t i = 0; i < n && used + 4 <= sizeof(p.s); ++i)
        used += static_cast<size_t>(snprintf(p.s + used, sizeof(p.s) - used, " %02x", bytes[i]));
    return p;
}

unsigned long lba(va_list* ap) {
    uint32_t low = va_arg(*ap, uint32_t);
    uint32_t high = va_arg(*ap, uint32_t);
    return high != 0 ? 0xFFFFFFFFUL : low;
}

}  // namespace

int64_t getLocalTime(int64_t utc) { return qxcore::LocalSeconds(utc); }

uint32_t GetCurrentEventTime() { return qxcore::EventTimeSince2000(static_cast<int64_t>(time(nullptr))); }

uint32_t ConvertLogTimeStamp(uint64_t stamp) {
    uint32_t high = static_cast<uint32_t>(stamp >> 32);
    if (high == 0) return stamp == 0 ? 0 : (static_cast<uint32_t>(stamp) | kTimeSincePowerOn);
    return qxcore::EventTimeSince2000(static_cast<int64_t>(stamp / 1000));
}

uint32_t DescArgumentCount(uint32_t argumentType) {
    for (const TypeCount& row : kTypeCounts)
        if (row.type == argumentType) return row.count;
    return 0;
}

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
#pragma GCC diagnostic ignored "-Wformat-security"
void GenerateDescStr(char* text, uint32_t argumentType, const char* format, uint32_t count, ...) {
    if (text == nullptr || format == nullptr) return;
    uint32_t wanted = DescArgumentCount(argumentType);
    if (wanted == 0 || count != wanted) return;
    const size_t n = kDescBuffer;
    va_list ap;
    va_start(ap, count);
    switch (argumentType) {
        case 1: {
            uint32_t pd = va_arg(ap, uint32_t);
            const uint8_t* block = va_arg(ap, const uint8_t*);
            if (block == nullptr) {
                QXDebugLog("GenerateDescStr: Memory alloc failed");
                break;
            }
            // Lengths come from the device: never past the record's CDB and sense areas.
            uint32_t cdbLength = block[4] < kCdbMax ? block[4] : kCdbMax;
            uint32_t senseLength = block[5] < kSenseMax ? block[5] : kSenseMax;
            Piece cdb = hexBytes(block + kCdbAt, cdbLength);
            char sense[kSenseMax * 3 + 1] = {0};
            for (uint32_t i = 0; i < senseLength; ++i)
                snprintf(sense + 3 * i, sizeof(sense) - 3 * i, " %02x", block[kSenseAt + i]);
            snprintf(text, n, format, pdText(pd).s, cdb.s, sense);
            break;
        }
        case 2:
            snprintf(text, n, format, ldText(va_arg(ap, uint32_t)).s);
            break;
        case 6: {
            uint32_t ld = va_arg(ap, uint32_t);
            uint32_t pd = va_arg(ap, uint32_t);
            unsigned long ldLba = lba(&ap);
            unsigned long pdLba = lba(&ap);
            snprintf(text, n, format, ldText(ld).s, ldLba, pdText(pd).s, pdLba);
            break;
        }
        case 7: {
            uint32_t ld = va_arg(ap, uint32_t);
            snprintf(text, n, format, ldText(ld).s, progressText(va_arg(ap, uint32_t)).s);
            break;
        }
        case 8: {
            uint32_t ld = va_arg(ap, uint32_t);
            uint32_t before = va_arg(ap, uint32_t);
            uint32_t after = va_arg(ap, uint32_t);
            snprintf(text, n, format, ldText(ld).s, stateText(kLdStates, before).s, stateText(kLdStates, after).s);
            break;
        }
        case 10:
            snprintf(text, n, format, pdText(va_arg(ap, uint32_t)).s);
            break;
        case 12: {
            uint32_t pd = va_arg(ap, uint32_t);
            snprintf(text, n, format, pdText(pd).s, lba(&ap));
            break;
        }
        case 13: {
            uint32_t ld = va_arg(ap, uint32_t);
            uint32_t pd = va_arg(ap, uint32_t);
            unsigned long at = lba(&ap);
            snprintf(text, n, format, pdText(pd).s, at, ldText(ld).s);
            break;
        }
        case 14: {
            uint32_t pd = va_arg(ap, uint32_t);
            snprintf(text, n, format, pdText(pd).s, progressText(va_arg(ap, uint32_t)).s);
            break;
        }
        case 15: {
            uint32_t pd = va_arg(ap, uint32_t);
            uint32_t before = va_arg(ap, uint32_t);
            uint32_t after = va_arg(ap, uint32_t);
            snprintf(text, n, format, pdText(pd).s, stateText(kPdStates, before).s, stateText(kPdStates, after).s);
            break;
        }
        case 21: {
            uint32_t ld = va_arg(ap, uint32_t);
            const uint8_t* before = va_arg(ap, const uint8_t*);
            const uint8_t* after = va_arg(ap, const uint8_t*);
            if (before == nullptr || after == nullptr) {
                QXDebugLog("GenerateDescStr: Memory alloc failed");
                break;
            }
            snprintf(text, n, format, ldText(ld).s, ldPropText(after).s, ldPropText(before).s);
            break;
        }
        case 22:
            snprintf(text, n, format, pdText(va_arg(ap, uint32_t)).s, "global");
            break;
        case 23: {
            uint32_t value = va_arg(ap, uint32_t);
            uint32_t number = va_arg(ap, uint32_t);
            char hex[12];
            snprintf(hex, sizeof(hex), "%x", value);
            snprintf(text, n, format, hex, number);
            break;
        }
        case 26: {
            uint32_t pd = va_arg(ap, uint32_t);
            unsigned long first = lba(&ap);
            unsigned long second = lba(&ap);
            snprintf(text, n, format, pdText(pd).s, first, second);
            break;
        }
        case 34: {
            uint32_t pd = va_arg(ap, uint32_t);
            uint32_t path = va_arg(ap, uint32_t);
            uint32_t low = va_arg(ap, uint32_t);
            uint32_t high = va_arg(ap, uint32_t);
            char inner[160];
            snprintf(inner, sizeof(inner), "Path: %u (PD: %s SasAddr: %llx)", path, pdText(pd).s,
                     (static_cast<unsigned long long>(high) << 32) | low);
            snprintf(text, n, format, inner);
            break;
        }
        default:
            break;
    }
    va_end(ap);
}
#pragma GCC diagnostic pop

}  // namespace qxir3
