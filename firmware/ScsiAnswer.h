// How much of a SCSI read's data area a complete answer fills: the length the answer gives itself
// (INQUIRY, REPORT LUNS, RECEIVE DIAGNOSTIC RESULTS, MODE SENSE, LOG SENSE) or the fixed size of
// the answer (READ CAPACITY, ATA PASS-THROUGH), never more than the command and the buffer allow.
#pragma once

#include <cstdint>

// The bytes a complete answer to the CDB fills of a read of `asked` bytes, judged from the answer
// as far as `filled` bytes of it came: a length field the reply stopped inside counts as needed.
// 0 for a command whose answer gives no length (it is not judged).
uint32_t scsiAnswerNeeded(const uint8_t* cdb, uint8_t cdbLength, const uint8_t* data, uint32_t filled, uint32_t asked);

// Whether a read that moved `filled` of `asked` bytes stopped short of its answer.
inline bool scsiAnswerShort(const uint8_t* cdb, uint8_t cdbLength, const uint8_t* data, uint32_t filled,
                            uint32_t asked) {
    return filled < scsiAnswerNeeded(cdb, cdbLength, data, filled, asked);
}

// Whether a SCSI read block (its 64-byte head, then the data) that asked for `asked` bytes came
// back short of its answer: the transfer count at 60, at most `asked`, against the CDB at 12.
bool scsiBlockShort(const uint8_t* block, uint32_t asked);
