// The battery's design-mode list.
#include "commands/common/BbuModes.h"

#include <cstring>

#include "dispatch/RaidCpAccess.h"
#include "firmware/DcmdOpcodes.h"
#include "log/DebugLog.h"

namespace bbu {

int32_t readModeList(CpController* controller, std::vector<VX_BBU_MODE_ENTRY>& entries, bool secondReadWhenEmpty) {
    entries.clear();
    uint8_t head[12] = {};
    int32_t status = raidcp::sendDcmd(controller, VX_DCMD_BBU_MODES_GET, DcmdMbox(), head, sizeof(head));
    if (status != 0) return status;
    uint32_t count;
    std::memcpy(&count, head, sizeof(count));
    if (count == 0 && !secondReadWhenEmpty) return 0;
    if (count > kBbuModeListMaxEntries) {
        debugLog(2, "bbu mode list of %u entries cut to %u", count, kBbuModeListMaxEntries);
        count = kBbuModeListMaxEntries;
    }
    const uint32_t size = kBbuModeListHead + count * sizeof(VX_BBU_MODE_ENTRY);
    std::vector<uint8_t> list(size, 0);
    status = raidcp::sendDcmd(controller, VX_DCMD_BBU_MODES_GET, DcmdMbox(), list.data(), size);
    if (status != 0) return status;
    uint32_t answered;
    std::memcpy(&answered, list.data(), sizeof(answered));
    const uint32_t fit = (size - kBbuModeListHead) / sizeof(VX_BBU_MODE_ENTRY);
    if (answered > fit) answered = fit;
    entries.resize(answered);
    if (answered > 0) std::memcpy(entries.data(), list.data() + kBbuModeListHead, answered * sizeof(VX_BBU_MODE_ENTRY));
    return 0;
}

}  // namespace bbu
