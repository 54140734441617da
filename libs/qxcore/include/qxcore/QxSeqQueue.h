// The event sequence queue both libraries hold their fetched batches in: records sorted by their
// sequence numbers, which wrap at the source's sequence space.
#pragma once

#include <cstdint>
#include <vector>

namespace qxcore {

// Record kinds: driver events, IOC log page entries, library event records.
enum : uint8_t { kSeqDriverEvents = 0, kSeqFirmwareLog = 1, kSeqLibraryEvents = 2 };

// Record size of a kind (0 for an unknown kind).
uint32_t SeqRecordSize(uint8_t kind);
// The sequence space of a kind: 0x10000 for the IOC log, 2^32 for the others.
uint64_t SeqSpace(uint8_t kind);
// A record's sequence number.
uint32_t SeqNumberOf(uint8_t kind, const uint8_t* record);

// Sorts the n records (in place) by sequence number and fills seq with their numbers; driver
// events end at the first record whose first word is 0. Answers the number of entries taken.
uint32_t SortSeqBatch(uint8_t kind, uint8_t* records, uint32_t n, uint32_t* seq);

// Positions in an ascending array of n numbers that may have wrapped.
int16_t SeqNewestIndex(const uint32_t* seq, uint32_t n);
int16_t SeqOldestIndex(const uint32_t* seq, uint32_t n);
// The index of number s; -1 when absent; a value with bit 15 set when s lies before the queue.
int16_t SeqIndexOf(const uint32_t* seq, uint32_t n, uint32_t s);
// The entries new since *next (the next number the reader expects). A reader that fell behind the
// queue has *next moved to the oldest entry and *overflow set (when given).
int32_t SeqNewCount(const uint32_t* seq, uint32_t n, uint64_t space, uint32_t* next, bool* overflow);

}  // namespace qxcore
