// The active and one foreign configuration record merged as an import would leave them.
#include "libs/quarrix_ir3/Ir3AfterImport.h"

#include <cstring>
#include <vector>

#include "libs/quarrix_ir3/Ir3Foreign.h"
#include "libs/quarrix_ir3/Ir3RaidConfig.h"
#include "libs/quarrix_ir3/Ir3System.h"

namespace qxir3 {

namespace {

// Room for one array, one LD and one spare: enough to learn a record's size.
const uint32_t kProbeSize = kConfigHeadSize + kArrayRecordSize + kLdRecordSize + kSpareRecordSize;

// Returns the place after the copied records, so that calls can be chained. With a count of 0 the
// records pointer is not touched and the place stays the same.
uint8_t* append(uint8_t* at, const uint8_t* records, uint32_t count, uint32_t size) {
    if (count != 0) std::memcpy(at, records, count * size);
    return at + count * size;
}

}  // namespace

// Reads both records into small probes first, which gives their sizes and counts, and reads again
// only what did not fit. The status of the foreign read is carried in rval to the end, while the
// size in its record decides whether merging goes on.
uint32_t ReadConfigAfterImportFunc(uint32_t ctrlId, uint32_t index, uint8_t* buffer, uint32_t size) {
    uint32_t rval = CheckForeignIndex(ctrlId, index, "ReadConfigAfterImportFunc");
    if (rval != QX_SUCCESS) return rval;
    std::vector<uint8_t> active(kProbeSize, 0), foreign(kProbeSize, 0);
    rval = ReadConfigFunc(ctrlId, active.data(), kProbeSize);
    if (rval != QX_SUCCESS) return rval;
    // The foreign array's reference follows the active ones.
    const uint16_t activeLds = rd16(active.data(), 8);
    rval = ReadForeignConfigFunc(ctrlId, index, activeLds, foreign.data(), kProbeSize);
    const uint32_t activeTotal = rd32(active.data(), 0), foreignTotal = rd32(foreign.data(), 0);
    if (foreignTotal < kConfigHeadSize) return rval;
    // Each total includes a header and the merged record has one, so one header is taken off.
    const uint32_t total = activeTotal + foreignTotal - kConfigHeadSize;
    uint8_t head[kConfigHeadSize] = {0};
    wr32(head, 0, total);
    // Offsets 4, 8 and 12 hold the counts, which are added; the word behind each is taken from the
    // active record. Two active LDs and one foreign LD make 3 at offset 8.
    for (uint32_t field = 4; field <= 12; field += 4) {
        wr16(head, field, static_cast<uint16_t>(rd16(active.data(), field) + rd16(foreign.data(), field)));
        wr16(head, field + 2, rd16(active.data(), field + 2));
    }
    std::memcpy(buffer, head, size < kConfigHeadSize ? size : kConfigHeadSize);
    // A buffer too small for the body is no error: the caller finds the needed size in the
    // header's first word.
    if (size < total) return rval;
    if (activeTotal > kProbeSize) {
        active.assign(activeTotal, 0);
        uint32_t r = ReadConfigFunc(ctrlId, active.data(), activeTotal);
        if (r != QX_SUCCESS) return r;
    }
    if (foreignTotal > kProbeSize) {
        foreign.assign(foreignTotal, 0);
        rval = ReadForeignConfigFunc(ctrlId, index, activeLds, foreign.data(), foreignTotal);
    }
    // A configuration that changed between the reads leaves the header alone.
    if (rd32(active.data(), 0) != activeTotal || rd32(foreign.data(), 0) != foreignTotal) return rval;
    // The order of kinds, active before foreign in each, has to match the summed counts in the
    // header.
    const ConfigView a(active), f(foreign);
    uint8_t* at = buffer + kConfigHeadSize;
    at = append(at, a.array(0), a.arrays(), kArrayRecordSize);
    at = append(at, f.array(0), f.arrays(), kArrayRecordSize);
    at = append(at, a.ld(0), a.lds(), kLdRecordSize);
    at = append(at, f.ld(0), f.lds(), kLdRecordSize);
    at = append(at, a.spare(0), a.spares(), kSpareRecordSize);
    append(at, f.spare(0), f.spares(), kSpareRecordSize);
    return rval;
}

// The reply is zeroed first, so whatever the merge does not write reads as zero.
uint32_t ReadConfigAfterImport(QxLibCmdParam* packet) {
    uint8_t* data = static_cast<uint8_t*>(packetData(packet));
    std::memset(data, 0, packet->dataSize);
    return ReadConfigAfterImportFunc(packet->ctrlId, packet->cmdParam_1b[0], data, packet->dataSize);
}

}  // namespace qxir3
