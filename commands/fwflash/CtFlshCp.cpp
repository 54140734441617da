// The controller firmware flash: image checks, version test and the flash transaction.
#include "commands/fwflash/CtFlshCp.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "access/SystemVmware.h"
#include "base/FileIO.h"
#include "base/UserFile.h"
#include "command/CmdObject.h"
#include "command/KeyValueQuery.h"
#include "command/TokenIds.h"
#include "commands/common/FlashImage.h"
#include "dispatch/DispatchOutput.h"
#include "dispatch/RaidCpAccess.h"
#include "document/OemTerminology.h"
#include "document/Resource.h"
#include "firmware/DcmdOpcodes.h"
#include "log/DebugLog.h"
#include "model/Adapter.h"
#include "output/ConsoleCapture.h"
#include "output/CtMessage.h"

namespace {

const uint8_t kTypeApp = 0;
const uint8_t kTypeModule = 1;
const uint8_t kTypeBootBlock = 3;
const uint8_t kTypeInvalid = 4;
const int kBadImageSize = 17;
const uint32_t kImageUnit = 65536;
// Beyond the signed 32-bit length no image fits.
const long kMaxImageLength = 0x7FFFFFFFL;
const uint32_t kChunkSize = 32768;
const uint32_t kInfoSize = 2464;
const uint32_t kDesignSize = 64;
const int kOpenAttempts = 3;
const unsigned kOpenRetrySeconds = 30;
const uint32_t kMsgText = 0x1;
const uint32_t kMsgDownloadFailed = 0x3180C;
const uint32_t kMsgFlashing = 0x3180D;
// Report texts hold 79 characters, version comparison copies 127.
const size_t kReportTextMax = 79;
const size_t kCompareTextMax = 127;

// Firmware statuses the flash tells apart.
const int32_t kStatFlashMemory = 14;
const int32_t kStatFlashBusy = 15;
const int32_t kStatPinnedCache = 84;
const int32_t kStatImageUnsupported = 104;
const int32_t kStatNoOnlineReset = 105;
const int32_t kStatShutdownNeeded = 153;
const int32_t kStatReorderDisabled = 158;

// Offsets in the controller information record.
const size_t kInfoCheckword = 176;
const size_t kInfoComponentCount = 180;
const size_t kInfoComponents = 184;
const size_t kInfoComponentSize = 72;
const uint32_t kInfoComponentMax = 8;
const size_t kInfoPackage = 1600;
const size_t kInfoPackageSize = 288;
const size_t kInfoCpld = 2032;
const size_t kInfoCpldSize = 12;
const size_t kDesignModuleVersion = 49;

bool infoBit(const uint8_t* info, size_t byte, uint8_t mask) { return (info[byte] & mask) != 0; }
bool supportsResetNow(const uint8_t* info) { return infoBit(info, 1958, 0x01); }
bool supportsForceFlash(const uint8_t* info) { return infoBit(info, 2025, 0x80); }
bool noCpldVersionCheck(const uint8_t* info) { return infoBit(info, 2028, 0x01); }
bool supportsDualImage(const uint8_t* info) { return infoBit(info, 2045, 0x02); }

std::string fieldText(const uint8_t* field, size_t size) {
    const char* p = reinterpret_cast<const char*>(field);
    return std::string(p, strnlen(p, size));
}

std::string cut(const std::string& text, size_t max) { return text.size() > max ? text.substr(0, max) : text; }

// The firmware status text, empty for codes without one.
std::string statusText(VWCliRootCp& cp, int32_t status) {
    char text[256] = {0};
    cp.getFWErrorMsg(static_cast<unsigned>(status), text, sizeof(text));
    return std::strcmp(text, "-") == 0 ? std::string() : std::string(text);
}

std::string statusTextOr(VWCliRootCp& cp, int32_t status, const char* fallback) {
    std::string text = statusText(cp, status);
    return text.empty() ? fallback : text;
}

// The first two non-empty pieces of a text split at "-".
void splitCpld(const std::string& text, std::string* base, std::string* revision) {
    std::vector<std::string> pieces;
    size_t at = 0;
    while (at <= text.size() && pieces.size() < 2) {
        size_t dash = text.find('-', at);
        if (dash == std::string::npos) dash = text.size();
        if (dash > at) pieces.push_back(text.substr(at, dash - at));
        at = dash + 1;
    }
    *base = pieces.size() > 0 ? pieces[0] : std::string();
    *revision = pieces.size() > 1 ? pieces[1] : std::string();
}

class FileImageReader : public flashimage::ImageReader {
public:
    FileImageReader(FileHandle* file, int64_t length) : file(file), length(length) {}
    bool readAt(uint64_t offset, void* out, uint32_t n) override {
        if (offset > static_cast<uint64_t>(length) || static_cast<uint64_t>(length) - offset < n) return false;
        FileIO* io = FileIO::getInstance();
        if (io->seek(file, static_cast<long>(offset), 0) != 0) return false;
        return io->read(out, 1, n, file) == n;
    }

private:
    FileHandle* file;
    int64_t length;
};

void console(const char* text) { printMessage(kMsgText, text); }

// A download step: on the console it rewrites the line (a carriage return before it); where the
// console is kept for the answer (J) each step is a line of its own.
void progress(const std::string& step, const char* end = "") {
    const std::string line = consoleCaptureActive() ? step + "\n" : "\r" + step + end;
    console(line.c_str());
}

}  // namespace

int32_t CtFlshCp::SendFlashCmd(uint32_t opcode, uint32_t w0, void* data, CpController* controller, uint32_t length) {
    debugLog(3, "Entering CtFlshCp::SendFlashCmd");
    if (length != 0)
        debugLog(3, "CtFlshCp::SendFlashCmd - Executing command - Data length=%ld", static_cast<long>(length));
    else
        debugLog(3, "CtFlshCp::SendFlashCmd - Executing command - Data length is zero");
    return raidcp::sendDcmd(controller, opcode, DcmdMbox(w0, 0, 0), data, length);
}

int16_t CtFlshCp::CompareVersion(const char* a, const char* b) {
    debugLog(3, "Entering CtFlshCp::CompareVersion");
    const std::string ta = cut(a != nullptr ? a : "", kCompareTextMax);
    const std::string tb = cut(b != nullptr ? b : "", kCompareTextMax);
    auto isDigit = [](char c) { return c >= '0' && c <= '9'; };
    auto field = [](const std::string& t, size_t from, size_t to) {
        uint32_t v = 0;
        for (size_t k = from; k < to; ++k) v = (v * 10 + static_cast<uint32_t>(t[k] - '0')) & 0xFFFFu;
        return static_cast<uint16_t>(v);
    };
    size_t i = 0, j = 0;
    int16_t result = 0;
    for (;;) {
        size_t ie = i, je = j;
        while (ie < ta.size() && isDigit(ta[ie])) ++ie;
        while (je < tb.size() && isDigit(tb[je])) ++je;
        const bool aEnd = ie >= ta.size();
        const bool bEnd = je >= tb.size();
        const int16_t tie = aEnd && !bEnd ? -1 : (bEnd && !aEnd ? 1 : 0);
        const int16_t diff = static_cast<int16_t>(field(ta, i, ie) - field(tb, j, je));
        if (diff != 0) {
            result = diff;
            break;
        }
        if (aEnd || bEnd) {
            result = tie;
            break;
        }
        i = ie + 1;
        j = je + 1;
    }
    debugLog(3, "Exiting CtFlshCp::CompareVersion with result:%d", result);
    return result;
}

int CtFlshCp::findFlashHdrList(FileHandle* file, int64_t fileLength) {
    debugLog(3, "Entering CtFlshCp::findFlashHdrList");
    if (fwType != kTypeModule && (fileLength < 0 || fileLength % kImageUnit != 0)) return 1;
    if (fileLength < 0) return 1;
    flashHdrList.clear();
    FileImageReader reader(file, fileLength);
    uint64_t start = 0;
    uint64_t remaining = static_cast<uint64_t>(fileLength);
    const uint64_t end = static_cast<uint64_t>(fileLength);
    while (start < end) {
        std::vector<uint8_t> header;
        if (!flashimage::findHeaderInFile(reader, start, remaining, 0, &header)) break;
        const uint32_t length = flashimage::componentLength(header.data());
        // A zero length would find the same header without end: the image is refused.
        if (length == 0) {
            flashHdrList.clear();
            break;
        }
        flashHdrList.push_back(header);
        start += length;
        remaining = length < remaining ? remaining - length : 0;
    }
    debugLog(3, "Exiting CtFlshCp::findFlashHdrList");
    return flashHdrList.empty() ? 1 : 0;
}

int CtFlshCp::process(CpController* controller, CmdObject* cmd) {
    debugLog(3, "Entering CtFlshCp::process");
    KeyValueQuery options(cmd != nullptr ? cmd->getKeyValueList() : nullptr);
    const uint16_t itKinds[] = {TOKEN_BIOS, TOKEN_EFIBIOS, TOKEN_FCODE, TOKEN_PSOC, TOKEN_CPLD, TOKEN_FORCE_HCB};
    for (uint16_t kind : itKinds)
        if (options.count(kind) > 0) {
            debugLog(3,
                     "CtFlshCp::process - TOKEN_BIOS/TOKEN_EFIBIOS/TOKEN_FCODE/TOKEN_PSOC/TOKEN_CPLD/"
                     "TOKEN_FORCE_HCB - options are not supported");
            return handleOuput(-1, "Un-supported command");
        }
    const KeyValue* fileOption = options.get(TOKEN_FILEPATH, 0);
    if (fileOption == nullptr) return handleOuput(-1, "File option is missing");
    const std::string path = fileOption->getValue();
    if (path.empty()) return handleOuput(-1, "source file name is missing");

    const bool noSigChk = options.count(TOKEN_NOSIGCHK) > 0;
    const bool noVerChk = options.count(TOKEN_NOVERCHK) > 0;
    const bool resetNow = options.count(TOKEN_RESETNOW) > 0;
    const bool force = options.count(TOKEN_FORCE) > 0;
    const bool forceClose = options.count(TOKEN_FORCECLOSE) > 0;
    const bool region =
        options.count(TOKEN_DUAL) > 0 || options.count(TOKEN_ACTIVE) > 0 || options.count(TOKEN_BACKUP) > 0;

    const KeyValue* typeOption = options.get(TOKEN_FWTYPE, 0);
    if (typeOption != nullptr) {
        const int value = typeOption->getIntValue();
        fwType = value == 0 ? kTypeApp : value == 1 ? kTypeModule : value == 3 ? kTypeBootBlock : kTypeInvalid;
        debugLog(3, "CtFlshCp::process - FW Type=%d", fwType);
        if (fwType > kTypeBootBlock) return handleOuput(-1, "Invalid FW Type");
    }
    // The image is opened once, before the controller is asked anything: a file that is no
    // regular file, cannot be read or is empty ends the command at once.
    int why = 0;
    long size = -1;
    FileHandle* file = userfile::openRead(path, kMaxImageLength, &why, &size);
    struct Closer {
        FileHandle*& f;
        ~Closer() {
            if (f != nullptr) FileIO::getInstance()->close(f);
        }
    } closer{file};
    if (file == nullptr) noteFileRefusal(path, why);
    const int32_t fileLength = file != nullptr ? static_cast<int32_t>(size) : -1;
    debugLog(3, "Exiting CtFlshCp::getFileSize - Length of the file=%ld", static_cast<long>(fileLength));
    debugLog(3, "CtFlshCp::process - FileSize=%d", fileLength);
    if (fwType != kTypeModule && fwType != kTypeBootBlock && (fileLength < 0 || fileLength % kImageUnit != 0))
        return handleOuput(kBadImageSize, "Failed to validate Image file " + path);
    if (fwType == kTypeBootBlock) return handleOuput(-1, "Unsupported Command.");
    if (file == nullptr) return handleOuput(-1, "Image file " + path + " open failed");
    if (fileLength == 0) {
        noteFileRefusal(path, userfile::kEmpty);
        return handleOuput(-1, "The image file is invalid!!!");
    }

    Adapter* adapter = nullptr;
    const int32_t got = raidcp::adapterOf(controller, &adapter);
    if (got != 0 || adapter == nullptr) return handleOuput(-1, Resource::getInstance()->getMessage(61));

    std::vector<uint8_t> info(kInfoSize, 0);
    debugLog(3, "CtFlshCp::process - Sending Flash command");
    int32_t status = SendFlashCmd(VX_DCMD_CTRL_GET_INFO, 0, info.data(), controller, 0);
    if (status != 0) return handleOuput(status, "Failed to get controller information");
    if (region && supportsDualImage(info.data())) return handleOuput(-1, "Unsupported Command.");

    if (region) return handleOuput(-1, "Dual FW update not supported");
    if (resetNow && !supportsResetNow(info.data())) return handleOuput(-1, "Online FW update not supported");
    uint32_t oem = 0;
    status = adapter->getOem(&oem);
    if (status != 0) return handleOuput(status, "Failed to get controller information");

    debugLog(3, "CtFlshCp::process - Finding flash headers");
    if (findFlashHdrList(file, fileLength) != 0) return handleOuput(-1, "The image file is invalid!!!");

    VersionReport report;
    if (!(noSigChk && noVerChk)) {
        status = checkImage(controller, adapter, info.data(), oem, noSigChk, noVerChk, force, &report);
        if (status != 0) return status;
    }
    if (report.old)
        return handleOuput(-1,
                           "The image file has older version than or same as that on the controller. The "
                           "controller is not flashed");
    beginTextAnswer();
    const int result = flash(controller, file, fileLength, resetNow, force, forceClose, report, noVerChk);
    file = nullptr;
    debugLog(3, "Exiting CtFlshCp::process with retCode=%d", result);
    return result;
}

int CtFlshCp::checkImage(CpController* controller, Adapter* adapter, const uint8_t* info, uint32_t oem, bool noSigChk,
                         bool noVerChk, bool force, VersionReport* report) {
    const uint8_t* first = flashHdrList.front().data();
    if (!noSigChk) {
        const uint32_t current = flashimage::readU32(info + kInfoCheckword);
        const uint32_t next = flashimage::readU32(first);
        debugLog(3, "CtFlshCp::process - Current firmware Image's Checkword=0x%x", current);
        debugLog(3, "CtFlshCp::process - New firmware Image's Checkword=0x%x", next);
        if (current != next) return handleOuput(-1, "checkword not matched. Image file is invalid!!!");
    }
    if (noVerChk) return 0;

    const uint8_t* app = nullptr;
    const uint8_t* module = nullptr;
    const uint8_t* cpld = nullptr;
    bool cpldSeen = false;
    for (const std::vector<uint8_t>& h : flashHdrList) {
        const uint8_t* hdr = h.data();
        if (flashimage::codeIs(hdr, "APP ")) {
            app = hdr;
            break;
        }
        if (flashimage::codeIs(hdr, "FBMC")) {
            module = hdr;
            break;
        }
        if (flashimage::codeIs(hdr, "CPLD")) {
            cpldSeen = true;
            cpld = hdr;
        } else {
            cpld = nullptr;
        }
    }
    if (cpld != nullptr && oem == 2) cpld = nullptr;

    uint8_t cpldSupported = 0;
    uint32_t cpldUpgradable = 0;
    adapter->isCpldSupported(&cpldSupported);
    adapter->isupgradableCPLD(&cpldUpgradable);
    if (cpldSeen && cpldSupported != 0 && cpldUpgradable == 0)
        return handleOuput(-1, "UpgradableCPLD is not supported on this controller");

    const size_t hdrSize = flashimage::kHeaderSize;
    if (app != nullptr) {
        int32_t count = static_cast<int32_t>(flashimage::readU32(info + kInfoComponentCount));
        debugLog(3, "CtFlshCp::process - Image component count=%d", count);
        if (count < 0) count = 0;
        if (static_cast<uint32_t>(count) > kInfoComponentMax) count = kInfoComponentMax;
        const uint8_t* running = nullptr;
        for (int32_t i = 0; i < count && running == nullptr; ++i) {
            const uint8_t* entry = info + kInfoComponents + kInfoComponentSize * static_cast<size_t>(i);
            if (std::memcmp(entry, "APP", 3) == 0) {
                debugLog(3, "CtFlshCp::process - APP image found");
                running = entry;
            }
        }
        const std::string ctrlPackage = fieldText(info + kInfoPackage, kInfoPackageSize);
        std::string imagePackage;
        if (!ctrlPackage.empty() && flashimage::keyValueOffset(app) < flashimage::componentLength(app) &&
            flashimage::findKeyValue("PACKAGE", app, hdrSize, flashimage::keyValueOffset(app), &imagePackage)) {
            debugLog(3, "CtFlshCp::process - PACKAGE string found in the firmware environment variable");
            report->current = cut(ctrlPackage, kReportTextMax);
            report->next = cut(imagePackage, kReportTextMax);
            report->packageCompared = true;
            if (CompareVersion(imagePackage.c_str(), ctrlPackage.c_str()) <= 0) {
                debugLog(3, "CtFlshCp::process - New firmware package version is old");
                report->old = true;
            }
        }
        if (!report->packageCompared && running != nullptr) {
            const std::string current = fieldText(running + 8, 32);
            const std::string next = flashimage::textAt(app, hdrSize, flashimage::versionOffset(app), hdrSize);
            report->current = cut(current, kReportTextMax);
            report->next = cut(next, kReportTextMax);
            report->firmwareCompared = true;
            if (CompareVersion(next.c_str(), current.c_str()) <= 0) {
                debugLog(3, "CtFlshCp::process - New firmware version is old");
                report->old = true;
            }
        }
    } else if (cpldSupported != 0 && cpld != nullptr && !noCpldVersionCheck(info) && !force) {
        const std::string current = fieldText(info + kInfoCpld, kInfoCpldSize);
        const std::string next = flashimage::textAt(cpld, hdrSize, flashimage::versionOffset(cpld), hdrSize);
        std::string curBase, curRev, newBase, newRev;
        splitCpld(current, &curBase, &curRev);
        splitCpld(next, &newBase, &newRev);
        if (newBase.empty() || newRev.empty())
            return handleOuput(-1, "The Image does not have basePart number revision number");
        if (newBase != curBase)
            return handleOuput(-1, "The Image basePart number and controller basePart are different");
        report->current = cut(current, kReportTextMax);
        report->next = cut(next, kReportTextMax);
        report->firmwareCompared = true;
        if (CompareVersion(curRev.c_str(), newRev.c_str()) >= 0) {
            debugLog(3, "CtFlshCp::process - New CPLD version is old");
            report->old = true;
        }
    } else if (module != nullptr) {
        std::vector<uint8_t> design(kDesignSize, 0);
        const int32_t status = SendFlashCmd(VX_DCMD_BBU_GET_DESIGN_INFO, 0, design.data(), controller, 0);
        if (status != 0) return handleOuput(status, "Get BBU Design Information Failed");
        const std::string current = fieldText(design.data() + kDesignModuleVersion, kDesignSize - kDesignModuleVersion);
        const std::string next = flashimage::textAt(module, hdrSize, flashimage::versionOffset(module), hdrSize);
        report->current = cut(current, kReportTextMax);
        report->next = cut(next, kReportTextMax);
        report->firmwareCompared = true;
        if (std::strncmp(next.c_str(), current.c_str(), 6) < 0) {
            debugLog(3, "CtFlshCp::process - BBU module version is old");
            report->old = true;
        }
    }
    return 0;
}

int CtFlshCp::flash(CpController* controller, FileHandle* file, int64_t fileLength, bool resetNow, bool force,
                    bool forceClose, const VersionReport& report, bool noVerChk) {
    FileIO* io = FileIO::getInstance();
    auto sendClose = [&]() {
        debugLog(3, "CtFlshCp::process - Issuing VX_DCMD_CTRL_FLASH_FW_CLOSE DCMD");
        const int32_t s = SendFlashCmd(VX_DCMD_CTRL_FLASH_FW_CLOSE, 0, nullptr, controller, 0);
        debugLog(3, "CtFlshCp::process - VX_DCMD_CTRL_FLASH_FW_CLOSE DCMD call retCode=%d", s);
        return s;
    };
    auto closeFile = [&]() {
        if (file != nullptr) io->close(file);
        file = nullptr;
    };
    if (forceClose) sendClose();

    int32_t status = 0;
    for (int attempt = 0; attempt < kOpenAttempts; ++attempt) {
        debugLog(3, "CtFlshCp::process - Issuing VX_DCMD_CTRL_FLASH_FW_OPEN DCMD - retryCount=%d", attempt);
        status = SendFlashCmd(VX_DCMD_CTRL_FLASH_FW_OPEN, static_cast<uint32_t>(fileLength), nullptr, controller, 0);
        debugLog(3, "CtFlshCp::process - VX_DCMD_CTRL_FLASH_FW_OPEN DCMD call retCode=%d", status);
        if (status == 0) break;
        console("Controller FLASH Open Failed. Retrying...\n");
        SystemVmware::getInstance()->sleepSeconds(kOpenRetrySeconds);
    }
    if (status != 0) {
        closeFile();
        if (status == kStatFlashBusy) return handleOuput(status, "Flash download is already in progress. Stop!!!");
        if (status == kStatPinnedCache)
            return handleOuput(status, std::string("Controller has preserved cache for offline or missing ") +
                                           (isOemTerminology() ? "LD" : "VD") + "'s.");
        if (status == kStatFlashMemory)
            return handleOuput(status, "Firmware Failed to Allocate Memory for Flash. Stop!!!");
        return handleOuput(status, statusTextOr(*this, status, "Firmware flash failed"));
    }

    std::vector<uint8_t> chunk(kChunkSize);
    io->seek(file, 0, 0);
    uint64_t index = 0;
    uint64_t sent = 0;
    uint64_t percent = 0;
    const uint64_t total = static_cast<uint64_t>(fileLength);
    bool failed = false;
    for (;;) {
        const uint64_t left = total - sent;
        const uint32_t want = left < kChunkSize ? static_cast<uint32_t>(left) : kChunkSize;
        const size_t got = want != 0 ? io->read(chunk.data(), 1, want, file) : 0;
        const bool readError = io->error(file) != 0;
        if (got == kChunkSize || (got != 0 && !readError)) {
            debugLog(3, "CtFlshCp::process - Issuing VX_DCMD_CTRL_FLASH_FW_DOWNLOAD DCMD");
            status = SendFlashCmd(VX_DCMD_CTRL_FLASH_FW_DOWNLOAD, static_cast<uint32_t>(index * kChunkSize),
                                  chunk.data(), controller, static_cast<uint32_t>(got));
            debugLog(3, "CtFlshCp::process - VX_DCMD_CTRL_FLASH_FW_DOWNLOAD DCMD call retCode=%d", status);
            if (status != 0) {
                handleOuput(status, "Failed to Download Flash. Stop!!!");
                failed = true;
                break;
            }
            sent += got;
            if ((percent + 5) * total / 100 < sent) {
                percent += 5;
                char line[64];
                std::snprintf(line, sizeof(line), "%d %%  Download Completed", static_cast<int>(percent));
                progress(line);
            }
            ++index;
            continue;
        }
        if (readError) {
            console("\nFile Read Error!!!!!!");
            printMessage(kMsgDownloadFailed);
            failed = true;
        } else {
            progress("Download Completed.     ", "\n");
        }
        break;
    }
    closeFile();
    if (failed) {
        const int32_t closed = sendClose();
        if (closed != 0) return handleOuput(closed, "CTRL_FLASH_FW_CLOSE failed");
        return -1;
    }

    std::vector<uint8_t> info(kInfoSize, 0);
    debugLog(3, "CtFlshCp::process - Issuing VX_DCMD_CTRL_GET_INFO DCMD");
    status = SendFlashCmd(VX_DCMD_CTRL_GET_INFO, 0, info.data(), controller, 0);
    debugLog(3, "CtFlshCp::process - VX_DCMD_CTRL_GET_INFO DCMD call retCode=%d", status);
    if (status != 0) return handleOuput(status, "Failed to get controller information");
    printMessage(kMsgFlashing);

    uint8_t option[4] = {0, 0, 0, 0};
    if (force) {
        if (!supportsForceFlash(info.data())) {
            sendClose();
            return handleOuput(-1, "FW force flash is not supported");
        }
        option[1] = 1;
    }
    const char* forceTail = force ? "." : ", Try 'force' option.";
    bool shutdown = false;
    if (resetNow) {
        if (!supportsResetNow(info.data())) {
            sendClose();
            return handleOuput(-1, "Online FW update not supported");
        }
        option[0] = 1;
    }
    const uint32_t word = static_cast<uint32_t>(option[0]) | static_cast<uint32_t>(option[1]) << 8;
    uint8_t flashData[4] = {0, 0, 0, 0};
    debugLog(3, "CtFlshCp::process - Issuing VX_DCMD_CTRL_FLASH_FW_FLASH DCMD");
    status = SendFlashCmd(VX_DCMD_CTRL_FLASH_FW_FLASH, word, flashData, controller, 0);
    debugLog(3, "CtFlshCp::process - VX_DCMD_CTRL_FLASH_FW_FLASH DCMD call retCode=%d", status);
    if (status == kStatShutdownNeeded) {
        // With an online update the transaction is closed even so.
        if (resetNow) sendClose();
        shutdown = true;
        status = 0;
    } else if (status != 0) {
        sendClose();
        if (resetNow && status == kStatNoOnlineReset)
            return handleOuput(status,
                               "Online FW update is not possible.Please reboot the system for the changes "
                               "to take effect\n");
        if (resetNow && status == kStatImageUnsupported)
            return handleConsoleText(status, "flash image is not supported\n");
        if (status == kStatReorderDisabled || (!resetNow && status == kStatImageUnsupported))
            return handleOuput(status, statusText(*this, status) + forceTail);
        return handleOuput(status, statusTextOr(*this, status, "Firmware flash failed"));
    }

    std::string text;
    if (shutdown)
        text = "F/W Flash Completed. Please shutdown the system for the changes to take effect";
    else
        text = resetNow ? "F/W Flash Completed."
                        : "F/W Flash Completed. Please reboot the system for the changes to "
                          "take effect";
    if (!noVerChk) {
        if (report.packageCompared) {
            (*responseObject)["Current package version"] = json::String(report.current);
            (*responseObject)["New package version"] = json::String(report.next);
        } else if (report.firmwareCompared) {
            (*responseObject)["Current FW version"] = json::String(report.current);
            (*responseObject)["New FW version"] = json::String(report.next);
        }
    }
    return handleOuput(0, text);
}
