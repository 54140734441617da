// The debug-queue log processor: the header, then the data it announces, both into one file.
#include "commands/diag/DeqLgCp.h"

#include <algorithm>
#include <vector>

#include "base/UserFile.h"
#include "command/CmdObject.h"
#include "command/KeyValueQuery.h"
#include "command/TokenIds.h"
#include "dispatch/DispatchOutput.h"
#include "dispatch/RaidCpAccess.h"
#include "firmware/DcmdOpcodes.h"
#include "log/DebugLog.h"
#include "model/Adapter.h"

namespace {

// The read's own length: a request that names no size of its own carries it.
const uint32_t kDefaultLength = 1024;
const char* const kReadError = "Error reading firmware term log data.\n";

uint32_t le32(const uint8_t* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24); }

}  // namespace

uint64_t DeqLgCp::dataSize(const uint8_t* header) {
    return le32(header + 20) + static_cast<uint64_t>(le32(header + 24)) * header[28];
}

int32_t DeqLgCp::sendTTYLogCmd(uint32_t size, uint32_t word0, uint32_t word1, uint8_t* buffer,
                               CpController* controller) {
    debugLog(3, "Entering DeqLgCp::sendTTYLogCmd");
    DcmdMbox mbox(word0, word1, 0);
    return raidcp::sendDcmd(controller, VX_DCMD_CTRL_TTY_READ, mbox, buffer, size);
}

int DeqLgCp::refuseFile(const std::string& path, int why) {
    noteFileRefusal(path, why);
    return handleOuput(-1, userfile::refusalText(path, why));
}

int DeqLgCp::process(CpController* controller, CmdObject* cmd) {
    debugLog(3, "Entering DeqLgCp::process");
    std::string path;
    KeyValueQuery options(cmd->getKeyValueList());
    for (uint32_t i = 0; i < options.size(); ++i)
        if (options.getAt(i)->getTokenId() == TOKEN_FILEPATH) path = options.getAt(i)->getValue();
    // A file that cannot be written ends the command before the controller is asked anything.
    const bool show = cmd->getTokenId() == TOKEN_SHOW;
    if (show && !path.empty())
        if (const int why = userfile::checkTarget(path)) return refuseFile(path, why);

    Adapter* adapter = nullptr;
    uint32_t supported = 0;
    if (raidcp::adapterOf(controller, &adapter) != 0 || adapter == nullptr ||
        adapter->isDeqLogSupported(&supported) != 0 || supported != 1)
        return handleOuput(-1, "This feature is not supported");
    if (!show) return handleOuput(0, "");

    std::vector<uint8_t> header(kHeaderSize, 0);
    debugLog(4, "DeqLgCp::process - Issuing sendTTYLogCmd");
    int32_t status = sendTTYLogCmd(kHeaderSize, 0, 1, header.data(), controller);
    debugLog(4, "DeqLgCp::process - sendTTYLogCmd - retCode:%d", status);
    if (status != 0) return handleConsoleText(status, kReadError);

    const uint64_t size = dataSize(header.data());
    // A size beyond what a log can hold is not asked for.
    if (size > kMaxData) return handleConsoleText(-1, kReadError);
    // A zero-size request travels with the read's own length, so the buffer holds at least that.
    std::vector<uint8_t> data(std::max<uint64_t>(size, kDefaultLength), 0);
    status = sendTTYLogCmd(static_cast<uint32_t>(size), 0, 2, data.data(), controller);
    if (status != 0) return handleConsoleText(status, kReadError);
    // The header and the data, written together once both were read.
    if (!path.empty()) {
        userfile::Output file;
        int why = file.begin(path);
        if (why != 0) return refuseFile(path, why);
        file.write(header.data(), kHeaderSize);
        file.write(data.data(), static_cast<size_t>(size));
        why = file.finish();
        if (why != 0) return refuseFile(path, why);
    }
    debugLog(3, "Exiting DeqLgCp::process - retCode:%d", status);
    return handleOuput(0, "");
}
