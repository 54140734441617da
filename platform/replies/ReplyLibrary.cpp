// Stand-in access library that answers every packet from a byte string of records, for the reply
// fuzzer: each packet but the start and the exit takes the next record, [status: 2 bytes LE]
// [length: 2 bytes LE][length bytes], and the bytes are copied into the packet's reply area (a
// DCMD's data block, any other packet's own block), never beyond it; the rest of the area stays as
// the caller left it. Without records left, a packet is refused as an unknown command.
//
// Recording: with QUARRIX_REPLY_FORWARD naming another library of this interface and
// QUARRIX_REPLY_RECORD a file, each packet goes to that library and its answer is appended to the
// file as a record, so that a real run's replies become a fuzzer seed.
#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "firmware/QxLibCmd.h"

namespace {

const uint8_t* replies = nullptr;
size_t repliesLeft = 0;

ProcessLibCommandFn forward = nullptr;
FILE* record = nullptr;

void openRecording() {
    static bool tried = false;
    if (tried) return;
    tried = true;
    const char* library = std::getenv("QUARRIX_REPLY_FORWARD");
    const char* file = std::getenv("QUARRIX_REPLY_RECORD");
    if (library == nullptr || file == nullptr) return;
    void* handle = dlopen(library, RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) return;
    forward = reinterpret_cast<ProcessLibCommandFn>(dlsym(handle, "ProcessLibCommand"));
    if (forward != nullptr) record = std::fopen(file, "ab");
    if (record == nullptr) forward = nullptr;
}

// The reply area of a packet; null when it has none.
uint8_t* replyArea(const QxLibCmdParam* p, uint32_t* length) {
    *length = 0;
    if (p->pData == 0) return nullptr;
    uint8_t* block = reinterpret_cast<uint8_t*>(static_cast<uintptr_t>(p->pData));
    if (p->cmdType == QX_CMDTYPE_PASSTHRU && p->cmd == QX_DCMD) {
        if (p->dataSize < sizeof(QX_DCMD_INPUT_S)) return nullptr;
        QX_DCMD_INPUT_S in;
        std::memcpy(&in, block, sizeof(in));
        if ((in.direction & QX_DIR_FROM_DEVICE) == 0 || in.pData == 0) return nullptr;
        *length = in.dataLength;
        return reinterpret_cast<uint8_t*>(static_cast<uintptr_t>(in.pData));
    }
    *length = p->dataSize;
    return block;
}

void put16(uint32_t value) {
    uint8_t bytes[2] = {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8)};
    std::fwrite(bytes, 1, 2, record);
}

bool startOrExit(const QxLibCmdParam* p) {
    return p->cmdType == QX_CMDTYPE_SYSTEM && (p->cmd == QX_INIT_LIB || p->cmd == QX_EXIT_LIB);
}

int recorded(QxLibCmdParam* p) {
    int status = forward(p);
    if (startOrExit(p)) return status;
    uint32_t length = 0;
    const uint8_t* area = replyArea(p, &length);
    if (area == nullptr || length > 0xFFFF) length = 0;
    put16(static_cast<uint32_t>(status));
    put16(length);
    if (length != 0) std::fwrite(area, 1, length, record);
    std::fflush(record);
    return status;
}

uint32_t take16() {
    uint32_t value = replies[0] | static_cast<uint32_t>(replies[1]) << 8;
    replies += 2;
    repliesLeft -= 2;
    return value;
}

int answered(QxLibCmdParam* p) {
    if (repliesLeft < 4) return static_cast<int>(QX_STATUS_INVALID_COMMAND);
    uint32_t status = take16();
    size_t n = take16();
    if (n > repliesLeft) n = repliesLeft;
    const uint8_t* bytes = replies;
    replies += n;
    repliesLeft -= n;
    uint32_t length = 0;
    uint8_t* area = replyArea(p, &length);
    if (area != nullptr && n != 0) std::memcpy(area, bytes, n < length ? n : length);
    return static_cast<int>(status);
}

}  // namespace

// The records the next packets take (the caller keeps the bytes alive while it runs).
extern "C" __attribute__((visibility("default"))) void QuarrixReplySource(const uint8_t* data, size_t size) {
    replies = data;
    repliesLeft = data != nullptr ? size : 0;
}

extern "C" __attribute__((visibility("default"))) int ProcessLibCommand(QxLibCmdParam* packet) {
    if (packet == nullptr) return static_cast<int>(QX_STATUS_INVALID_PARAMETER);
    openRecording();
    if (forward != nullptr) return recorded(packet);
    if (startOrExit(packet)) return 0;
    return answered(packet);
}
