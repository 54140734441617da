// Reading the firmware terminal log in chunks of at most 1,016 text bytes and printing its text.
#pragma once

#include <cstdint>
#include <functional>

class CpController;

namespace ttylog {

const uint32_t kChunkText = 1016;
const uint16_t kTransferLength = 1024;
// Four zero bytes after the transfer keep a full chunk's text terminated.
const uint32_t kChunkBuffer = 1028;
// The most log text read in one command.
const uint32_t kMaxTotal = 16u << 20;

// Reads the chunk at offset into buffer (kTransferLength bytes); the firmware's status.
using ChunkReader = std::function<int32_t(uint32_t offset, uint8_t* buffer)>;

// Sends the terminal-log read at the byte offset through the controller.
int32_t readTtyChunk(uint16_t length, uint32_t offset, uint8_t* buffer, CpController* controller);

// Prints the log's text chunk by chunk from offset 0 through the console; a failed read prints
// the read-error line. A chunk of fewer than 1,016 text bytes ends the log, and so does a count
// above 1,016 or the total cap. The last read's status.
int32_t printContents(const ChunkReader& read, uint32_t maxTotal = kMaxTotal);

}  // namespace ttylog
