// PSoC programming: image header and application texts, the bootloader dialogue, and the order
// of operations (the application that is not running is the one replaced).
#include "commands/common/PSOCHandler.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "access/QuarrixItDp.h"
#include "access/SystemVmware.h"
#include "firmware/PsocBoot.h"
#include "firmware/QxLibCmd.h"
#include "log/DebugLog.h"

namespace {

const uint8_t kPsocOperation = 49;
enum : uint32_t { kOpReserve = 0, kOpRelease = 1, kOpRead = 2, kOpWrite = 3 };
const int kStartTries = 10;

// Host errors: 0 none; the others below; 0x100 + a bootloader status.
enum : int { kErrEnd = 2, kErrText = 3, kErrChannel = 4, kErrFrame = 5, kErrDevice = 6, kErrStatus = 0x100 };

struct Application {
    const uint8_t* text = nullptr;
    uint32_t size = 0;
    uint32_t siliconId = 0;
    uint8_t siliconRev = 0;
    uint32_t checkKind = 1;
};

// The state of one programming run.
uint32_t gController = 0;
size_t gTransfer = 128;
uint8_t gCheckKind = 0;
Application gApps[psocboot::kApplications];
struct OpenText {
    const uint8_t* p = nullptr;
    uint32_t size = 0;
    uint32_t at = 0;
} gText;

int sendOperation(uint32_t operation, uint8_t* buffer, uint32_t size) {
    QuarrixItDp* provider = QuarrixItDp::getInstance(ctrltype::kItLibrary);
    if (provider == nullptr) return -1;
    QxLibCmdParam packet = makeLibPacket(QX_CMDTYPE_CONTROLLER, kPsocOperation, gController, buffer, size);
    std::memcpy(packet.cmdParam_1b + 16, &operation, sizeof(operation));
    return provider->processLibCommand(&packet);
}

void openText(const uint8_t* text, uint32_t size) { gText = {text, size, 0}; }
void closeText() { gText = OpenText(); }

// 0 a line was read, kErrEnd at the end of the text, kErrText for a line too long.
int readLine(char* line) {
    if (gText.p == nullptr || gText.at >= gText.size) return kErrEnd;
    size_t n = 0;
    while (gText.at < gText.size && gText.p[gText.at] != '\n') {
        if (n + 1 >= PSOCHandler::kLineBuffer) return kErrText;
        line[n++] = static_cast<char>(gText.p[gText.at++]);
    }
    if (gText.at < gText.size) ++gText.at;
    if (n > 0 && line[n - 1] == '\r') --n;
    line[n] = '\0';
    return 0;
}

bool hexField(const char*& at, int digits, uint32_t* value) {
    while (*at == ' ') ++at;
    uint32_t v = 0;
    for (int i = 0; i < digits; ++i) {
        const char c = at[i];
        int d = c >= '0' && c <= '9'   ? c - '0'
                : c >= 'a' && c <= 'f' ? c - 'a' + 10
                : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                       : -1;
        if (d < 0) return false;
        v = v << 4 | static_cast<uint32_t>(d);
    }
    at += digits;
    *value = v;
    return *at == ' ' || *at == '\0';
}

int parseHeader(const char* line, uint32_t* siliconId, uint8_t* siliconRev, uint32_t* checkKind) {
    if (std::strncmp(line, "QXPSOC ", 7) != 0) return kErrText;
    const char* at = line + 7;
    uint32_t rev = 0;
    if (!hexField(at, 8, siliconId) || !hexField(at, 2, &rev) || !hexField(at, 2, checkKind) || *at != '\0')
        return kErrText;
    *siliconRev = static_cast<uint8_t>(rev);
    return 0;
}

// One command and its answer of answerSize payload bytes.
int exchange(uint8_t command, const uint8_t* payload, size_t n, uint8_t* answer, size_t answerSize) {
    uint8_t frame[128];
    const size_t length = psocboot::buildFrame(command, payload, n, gCheckKind, frame, gTransfer);
    if (length == 0) return kErrFrame;
    if (PSOCHandler::psocWrite(frame, static_cast<uint32_t>(length)) != 0) return kErrChannel;
    uint8_t reply[128] = {0};
    const size_t replyLength = answerSize + psocboot::kFrameOverhead;
    if (PSOCHandler::psocRead(reply, static_cast<uint32_t>(replyLength)) != 0) return kErrChannel;
    uint8_t status = 0;
    const uint8_t* body = nullptr;
    size_t got = 0;
    if (!psocboot::parseFrame(reply, replyLength, gCheckKind, &status, &body, &got)) return kErrFrame;
    if (status != psocboot::kOk) return kErrStatus + status;
    if (got != answerSize) return kErrFrame;
    if (answerSize != 0) std::memcpy(answer, body, answerSize);
    return 0;
}

int startBootload(uint32_t siliconId, uint8_t siliconRev, uint32_t* version) {
    if (PSOCHandler::psocReserve() != 0) return kErrChannel;
    uint8_t answer[psocboot::kEnterAnswer] = {0};
    int err = exchange(psocboot::kEnter, nullptr, 0, answer, sizeof(answer));
    if (err != 0) return err;
    uint32_t id = 0;
    std::memcpy(&id, answer, 4);
    if (id != siliconId || answer[4] != siliconRev) return kErrDevice;
    *version = static_cast<uint32_t>(answer[5] | answer[6] << 8 | answer[7] << 16);
    return 0;
}

int appStatus(uint8_t app, uint8_t* valid, uint8_t* active) {
    uint8_t answer[psocboot::kAppStatusAnswer] = {0};
    int err = exchange(psocboot::kAppStatus, &app, 1, answer, sizeof(answer));
    *valid = answer[0];
    *active = answer[1];
    return err;
}

int setActive(uint8_t app) { return exchange(psocboot::kSetActive, &app, 1, nullptr, 0); }
int verifyApp(uint8_t app) { return exchange(psocboot::kVerify, &app, 1, nullptr, 0); }

int endBootload() {
    int err = exchange(psocboot::kExit, nullptr, 0, nullptr, 0);
    if (PSOCHandler::psocRelease() != 0 && err == 0) err = kErrChannel;
    return err;
}

// One row line: checked, then sent in frames of the transfer size.
int processRow(uint32_t app, const char* line) {
    if (std::strncmp(line, "ROW ", 4) != 0) return kErrText;
    const char* at = line + 4;
    uint32_t arrayId = 0, row = 0;
    if (!hexField(at, 2, &arrayId) || !hexField(at, 4, &row)) return kErrText;
    while (*at == ' ') ++at;
    const char* end = std::strchr(at, ' ');
    if (end == nullptr || (end - at) % 2 != 0) return kErrText;
    std::vector<uint8_t> data;
    for (const char* c = at; c < end; c += 2) {
        uint32_t byte = 0;
        const char pair[3] = {c[0], c[1], '\0'};
        const char* p = pair;
        if (!hexField(p, 2, &byte)) return kErrText;
        data.push_back(static_cast<uint8_t>(byte));
    }
    const char* tail = end;
    uint32_t check = 0;
    if (!hexField(tail, 2, &check) || *tail != '\0') return kErrText;
    if (psocboot::rowCheck(data.data(), data.size()) != check) return kErrText;
    const size_t payloadRoom = gTransfer - psocboot::kFrameOverhead;
    size_t sent = 0;
    while (data.size() - sent > payloadRoom - psocboot::kRowHead) {
        const size_t n = std::min(payloadRoom, data.size() - sent);
        int err = exchange(psocboot::kSendData, data.data() + sent, n, nullptr, 0);
        if (err != 0) return err;
        sent += n;
    }
    std::vector<uint8_t> last = {static_cast<uint8_t>(app), static_cast<uint8_t>(arrayId), static_cast<uint8_t>(row),
                                 static_cast<uint8_t>(row >> 8), static_cast<uint8_t>(check)};
    last.insert(last.end(), data.begin() + static_cast<long>(sent), data.end());
    int err = exchange(psocboot::kProgramRow, last.data(), last.size(), nullptr, 0);
    if (err == 0) PSOCHandler::logRowProgress(app, arrayId, row);
    return err;
}

// One channel operation with its log lines.
int channelStep(const char* operation, uint32_t code, uint8_t* buffer, uint32_t size) {
    debugLog(3, "PSOCHandler::psoc%c%s Entering", operation[0] - 32, operation + 1);
    debugLog(3, "psocRead - Issuing PSoC %s request to QX", operation);
    const int status = sendOperation(code, buffer, size);
    debugLog(3, "psocRead - Issuing PSoC %s request to QX retCode:%d", operation, status);
    debugLog(3, "PSOCHandler::psoc%c%s Exiting", operation[0] - 32, operation + 1);
    return status;
}

}  // namespace

int PSOCHandler::psocReserve() { return channelStep("reserve", kOpReserve, nullptr, 0); }

int PSOCHandler::psocRelease() { return channelStep("release", kOpRelease, nullptr, 0); }

int PSOCHandler::psocRead(uint8_t* buffer, uint32_t size) { return channelStep("read", kOpRead, buffer, size); }

int PSOCHandler::psocWrite(const uint8_t* buffer, uint32_t size) {
    return channelStep("write", kOpWrite, const_cast<uint8_t*>(buffer), size);
}

void PSOCHandler::logRowProgress(uint32_t applicationId, uint32_t arrayId, uint32_t rowNumber) {
    debugLog(3, "PSOCHandler: appId = %x, arrayId = %x, rowNum = %x\n", applicationId, arrayId, rowNumber);
}

int PSOCHandler::processImage(uint32_t applicationId, const uint8_t* text, uint32_t size, char* lineBuffer) {
    debugLog(3, "PSOCHandler::processImage - appId %u size %u checksum type 1", applicationId, size);
    if (applicationId >= psocboot::kApplications) return kErrText;
    openText(text, size);
    int err = readLine(lineBuffer);
    Application a;
    if (err == 0) err = parseHeader(lineBuffer, &a.siliconId, &a.siliconRev, &a.checkKind);
    if (err == 0) {
        a.text = text;
        a.size = size;
        gApps[applicationId] = a;
    }
    closeText();
    return err;
}

int PSOCHandler::programImage(uint32_t applicationId, char* lineBuffer) {
    for (;;) {
        int err = readLine(lineBuffer);
        if (err == kErrEnd) return 1;
        if (err == 0 && lineBuffer[0] == '\0') continue;
        if (err == 0) err = processRow(applicationId, lineBuffer);
        if (err != 0) {
            debugLog(3, "PSOCHandler::programImage - program operation: failed with error %x\n", err);
            return 0;
        }
    }
}

int PSOCHandler::PSOCProgramming(uint32_t controllerId, const uint8_t* image, uint64_t imageSize) {
    debugLog(3, "PSOCHandler::PSOCProgramming Entering");
    gController = controllerId;
    debugLog(3, "PSOCProgramming:ControllerId:0x%x", controllerId);
    gTransfer = 128;
    for (Application& a : gApps) a = Application();
    if (image == nullptr) {
        debugLog(3, "PSOCProgramming:PSOC Image is NULL");
        return -1;
    }
    const uint8_t* header = getFlashHeader(image);
    auto word = [&](uint64_t at, uint32_t* v) {
        if (at + 4 > imageSize) return false;
        std::memcpy(v, header + at, 4);
        return true;
    };
    // Every application text must lie inside the image; checked before any channel traffic.
    auto inside = [&](uint64_t at, uint64_t size) { return at <= imageSize && size <= imageSize - at; };
    const bool tarvik = imageSize >= 20 && std::memcmp(header + 16, "PSOC", 4) == 0;
    const bool pellon = imageSize >= 20 && std::memcmp(header + 16, "PBLP", 4) == 0;
    uint32_t textAt[2] = {0, 0}, textSize[2] = {0, 0};
    bool located = false;
    if (tarvik) {
        debugLog(3, "PSOCProgramming: Tarvik PSoC");
        gTransfer = 32;
        located = word(8, &textSize[0]) && word(12, &textAt[0]) && inside(textAt[0], textSize[0]);
    } else if (pellon) {
        debugLog(3, "PSOCProgramming: Pellon PSoC");
        uint32_t first = 0, second = 0, size1 = 0, size2 = 0;
        located = word(124, &first) && word(uint64_t(first) + 8, &size1) && word(uint64_t(first) + 12, &second) &&
                  word(uint64_t(second) + 8, &size2) && size1 >= 64 && size2 >= 64 && inside(first, size1) &&
                  inside(second, size2);
        textAt[0] = first + 64;
        textSize[0] = size1 - 64;
        textAt[1] = second + 64;
        textSize[1] = size2 - 64;
    }
    if (!tarvik && !pellon) {
        debugLog(3, "PSOCProgramming: error in image file");
        return -1;
    }
    if (!located) {
        debugLog(3, "PSOCProgramming: error in image file: application text outside the image");
        return -1;
    }
    std::unique_ptr<char[]> line(new (std::nothrow) char[kLineBuffer]());
    if (!line) {
        debugLog(3, "PSOCProgramming: Memory alloc failed");
        return -1;
    }
    int err = processImage(0, header + textAt[0], textSize[0], line.get());
    if (pellon) {
        err |= processImage(1, header + textAt[1], textSize[1], line.get());
        if (err == 0 && (gApps[0].siliconId != gApps[1].siliconId || gApps[0].siliconRev != gApps[1].siliconRev ||
                         gApps[0].checkKind != gApps[1].checkKind)) {
            debugLog(3, "PSOCProgramming: failed with app mismatch");
            debugLog(3, "PSOCProgramming: app 0 %08x %02x %x, app 1 %08x %02x %x", gApps[0].siliconId,
                     gApps[0].siliconRev, gApps[0].checkKind, gApps[1].siliconId, gApps[1].siliconRev,
                     gApps[1].checkKind);
            err = kErrText;
        }
    }
    if (err != 0) {
        debugLog(3, "PSOCProgramming: error in application text of the image");
        return -1;
    }
    gCheckKind = static_cast<uint8_t>(gApps[0].checkKind);
    uint32_t version = 0;
    int tries = 0;
    for (;;) {
        err = startBootload(gApps[0].siliconId, gApps[0].siliconRev, &version);
        if (err == 0) break;
        if (++tries == kStartTries) {
            debugLog(3, "PSOCProgramming: start bootloader operation: failed with error 0x%08x\n", err);
            return -1;
        }
        psocRelease();
        debugLog(3, "PSOCProgramming: Sleeping.zzz...");
        SystemVmware::getInstance()->sleepSeconds(1);
    }
    debugLog(3, "PSOCProgramming: bootloader version 0x%06x", version);
    if (tries != 0)
        debugLog(3, "PSOCProgramming: NOTE-The start bootloader operation required (%d) retries !\n", tries);

    if (tarvik) {
        openText(gApps[0].text, gApps[0].size);
        int programmed = readLine(line.get()) == 0 ? programImage(0, line.get()) : 0;
        closeText();
        int released = psocRelease();
        if (released == 0 && programmed == 1) {
            debugLog(3, "PSOCProgramming: Tarvik: Done PSOC programming, Please reboot");
            return 0;
        }
        debugLog(3, "PSOCProgramming: psocReleaseChannel: failed with retVal 0x%08x or programmedDevice=0x%08x",
                 released, programmed);
        return -1;
    }
    int programmedApp = -1;
    bool ok = false;
    for (uint8_t app = 0; app < psocboot::kApplications && programmedApp < 0; ++app) {
        openText(gApps[app].text, gApps[app].size);
        readLine(line.get());
        uint8_t valid = 0, active = 0;
        err = appStatus(app, &valid, &active);
        if (err != 0) {
            closeText();
            debugLog(3, "PSOCProgramming: get app status for appId %d: failed with error 0x%08x", app, err);
            endBootload();
            return -1;
        }
        debugLog(3, "PSOCProgramming: get app status for appId %d: isValid %d isActive %d", app, valid, active);
        if (!active) {
            ok = programImage(app, line.get()) == 1;
            programmedApp = app;
        }
        closeText();
    }
    if (programmedApp >= 0 && ok) {
        err = setActive(static_cast<uint8_t>(programmedApp));
        if (err != 0) {
            debugLog(3, "PSOCProgramming: set application status failed with error 0x%08x", err);
            ok = false;
        }
    }
    if (programmedApp >= 0 && ok) {
        err = verifyApp(static_cast<uint8_t>(programmedApp));
        if (err != 0) {
            debugLog(3, "PSOCProgramming:verify application failed with error 0x%08x", err);
            ok = false;
            setActive(programmedApp == 1 ? 0 : 1);
        }
    }
    endBootload();
    debugLog(3, "PSOCProgramming: exit bootloader operation");
    debugLog(3, "PSOCProgramming: Done PSOC programming, Please reboot. Exit\n");
    return programmedApp >= 0 && ok ? 0 : -1;
}
