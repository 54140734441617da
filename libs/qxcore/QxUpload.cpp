// Chunked image upload through the message interface.
#include "qxcore/QxUpload.h"

#include <cstdio>
#include <vector>

#include "qxcore/QxBytes.h"
#include "qxcore/QxPages.h"

namespace qxcore {

namespace {

const uint8_t kFunctionFwUpload = 0x12;
const uint32_t kUploadFrame = 48;
const uint32_t kUploadReply = 24;
const uint32_t kUploadSense = 256;

}  // namespace

uint32_t UploadChunks(MpiSender send, const UploadLog& log, uint32_t ctrlId, uint8_t type, uint8_t* buffer,
                      uint32_t size, uint32_t offset, uint32_t chunkSize, uint32_t* actual) {
    uint32_t remaining = size;
    uint32_t position = 0;
    do {
        uint32_t chunk = remaining < chunkSize ? remaining : chunkSize;
        log.chunk(chunk);
        uint32_t stored = 0;
        // One request of the chunk; *answered when the adapter answered it (an image larger than the
        // buffer, or one it does not hold, refused).
        auto once = [&](bool* answered) -> uint32_t {
            *answered = false;
            uint8_t frame[kUploadFrame] = {0};
            frame[0] = type;
            frame[3] = kFunctionFwUpload;
            wr32(frame, 24, offset);
            wr32(frame, 28, chunk);
            uint8_t reply[kUploadReply] = {0};
            std::vector<uint8_t> sense(kUploadSense, 0);
            MpiRequest io = MpiExchange(ctrlId, frame, sizeof(frame), reply, sizeof(reply));
            io.pDataRead = chunk != 0 ? buffer + position : nullptr;
            io.dataReadSize = chunk;
            io.pSenseData = sense.data();
            io.senseDataSize = kUploadSense;
            uint32_t rval = send(&io);
            if (rval != kUploadSuccess) {
                log.sendFailed(rval);
                return rval;
            }
            uint32_t masked = rd16(reply, 14) & 0x7FFF;
            stored = rd32(reply, 20);
            if (masked == 0) return kUploadSuccess;
            log.refused(masked, stored);
            *answered = true;
            return stored > size ? kUploadTooSmall : kUploadIocStatusBase + masked;
        };
        // A chunk is a read: asked once more when the driver fails it.
        bool answered = false;
        uint32_t rval = AskOnceMore([&] { return once(&answered); },
                                    [&](uint32_t r) { return !answered && RequestAskedAgain(r); }, [] {});
        if (rval == kUploadTooSmall && actual != nullptr) *actual = stored;
        if (rval != kUploadSuccess) return rval;
        if (actual != nullptr) *actual = stored;
        position += chunk;
        offset += chunk;
        remaining -= chunk;
    } while (remaining != 0);
    return kUploadSuccess;
}

void VersionText(uint32_t word, char* text, uint32_t size) {
    std::snprintf(text, size, "%.2d.%.2d.%.2d.%.2d", static_cast<int>(word >> 24),
                  static_cast<int>((word >> 16) & 0xFF), static_cast<int>((word >> 8) & 0xFF),
                  static_cast<int>(word & 0xFF));
}

}  // namespace qxcore
