// Terminal-log chunks: one read, and the bounded loop that prints the whole text.
#include "commands/events/TermLogReader.h"

#include <cstring>
#include <vector>

#include "access/DcmdMbox.h"
#include "commands/events/EventMessages.h"
#include "dispatch/RaidCpAccess.h"
#include "firmware/DcmdOpcodes.h"
#include "output/CtMessage.h"
#include "output/TextEscape.h"

namespace ttylog {

int32_t readTtyChunk(uint16_t length, uint32_t offset, uint8_t* buffer, CpController* controller) {
    DcmdMbox mbox(offset, 0, 0);
    return raidcp::sendDcmd(controller, VX_DCMD_CTRL_TTY_READ, mbox, buffer, length);
}

int32_t printContents(const ChunkReader& read, uint32_t maxTotal) {
    std::vector<uint8_t> chunk(kChunkBuffer, 0);
    uint32_t offset = 0;
    int32_t status = 0;
    for (;;) {
        std::fill(chunk.begin(), chunk.end(), 0);
        status = read(offset, chunk.data());
        if (status != 0) {
            printMessage(evtmsg::kTermLogReadError);
            break;
        }
        // The log's own line breaks stay; its other control characters show as \xNN.
        printMessage(evtmsg::kText,
                     consoleText(reinterpret_cast<const char*>(chunk.data() + 8), kKeepLineFeeds).c_str());
        uint32_t count;
        std::memcpy(&count, chunk.data() + 4, sizeof(count));
        if (count != kChunkText || offset + count >= maxTotal) break;
        offset += count;
    }
    return status;
}

}  // namespace ttylog
