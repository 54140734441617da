// The controller data object: the self-diagnostic, the battery test and the phy loop-back test.
// Result counts from the firmware are bounded by the buffers that hold the results.
#include <cstring>

#include "access/Controller.h"
#include "access/DcmdMfiDpPrvParams.h"
#include "firmware/DcmdOpcodes.h"
#include "log/DebugLog.h"
#include "mfi/AdapterDataMfi.h"
#include "mfi/CtrlSections.h"

namespace {

const uint32_t kDiagBufferSize = 204800;
const size_t kDiagEntry = 72;
// Largest number of whole entries behind the 8-byte head: (204800 - 8) / 72 is 2844, and the last
// of them ends at byte 8 + 72 * 2844 = 204776, still inside the buffer.
const uint32_t kDiagEntriesMax = (kDiagBufferSize - 8) / kDiagEntry;  // 2844
const size_t kLoopBackHead = 72;
const size_t kLoopBackEntry = 24;

uint32_t u32At(const uint8_t* p, size_t at) {
    uint32_t v;
    // Copying bytes avoids a misaligned 32-bit read, since `at` may be any offset into a byte
    // buffer.
    std::memcpy(&v, p + at, sizeof(v));
    return v;
}

}  // namespace

const char* AdapterDataMfi::diagTypeText(uint8_t type) {
    static const char* const texts[] = {"DMA", "XOR", "DISK", "Memory", "NVRAM", "LINK"};
    // The type is the index into the table, so the order of the texts matters. Type 5 gives
    // "LINK", and 6 or more gives "Unknown".
    return type < sizeof(texts) / sizeof(texts[0]) ? texts[type] : "Unknown";
}

const char* AdapterDataMfi::GetSASPhyLinkSpeed(uint8_t code) {
    debugLog(3, "Entering AdapterDataMfi::GetSASPhyLinkSpeed");
    // The codes are single bits rather than a running number, so 3 is not a speed and falls to
    // "N/A".
    switch (code) {
        case 0:
            return "No limit";
        case 1:
            return "1.5 Gbps";
        case 2:
            return "3.0 Gbps";
        case 4:
            return "6.0 Gbps";
        case 8:
            return "12.0 Gbps";
        default:
            return "N/A";
    }
}

int32_t AdapterDataMfi::runDiag(uint32_t value, std::vector<CtrlDiagResult>* results) {
    debugLog(3, "Entering AdapterDataMfi::startDiag");
    std::unique_ptr<uint8_t[]> buffer(new uint8_t[kDiagBufferSize]());
    // The capability bit may be looked at only after the info was fetched, which the order of the
    // `&&` ensures. If the fetch fails, the diagnostic still runs, but without results.
    bool reports = getCtlrInfo() == 0 && ctrlInfoBitSet(1959, 0x40);
    if (reports) {
        const uint32_t marker = 440;
        std::memcpy(buffer.get(), &marker, sizeof(marker));
    }
    // The second word repeats whether results are expected, in step with the marker placed in the
    // buffer. sendDcmdWords overwrites all three words with the reply, which is not used here.
    uint32_t words[3] = {value, reports ? 1u : 0u, 0};
    int32_t status = sendDcmdWords(VX_DCMD_CTRL_DIAG_START, words, buffer.get(), kDiagBufferSize);
    if (status == 0 && reports && results != nullptr) {
        uint16_t count;
        std::memcpy(&count, buffer.get() + 4, sizeof(count));
        // The count is 16 bits wide and could claim up to 65535 entries, so the second condition
        // keeps the reads inside the buffer.
        for (uint32_t i = 0; i < count && i < kDiagEntriesMax; ++i) {
            const uint8_t* e = buffer.get() + 8 + kDiagEntry * i;
            const char* name = reinterpret_cast<const char*>(e);
            // An entry holds a name of up to 64 bytes, perhaps without a terminator, then the type
            // at byte 64 and an outcome at byte 65, where 0 becomes true.
            results->push_back({e[64], std::string(name, strnlen(name, 64)), e[65] == 0});
        }
    }
    debugLog(3, "Exiting AdapterDataMfi::startDiag retCode = %d", status);
    return status;
}

int32_t AdapterDataMfi::startDiag(uint32_t value, json::Array* results) {
    std::vector<CtrlDiagResult> found;
    int32_t status = runDiag(value, results != nullptr ? &found : nullptr);
    // Reached after a failed run too, with an empty list.
    if (results != nullptr) ctrlsections::addDiagRows(found, *results);
    return status;
}

int32_t AdapterDataMfi::adpBBUTest() {
    debugLog(3, "Entering AdapterDataMfi::adpBBUTest");
    return sendDcmd(VX_DCMD_CTRL_DIAG_BBU_TEST, nullptr);
}

int32_t AdapterDataMfi::runPhyLoopBack(uint8_t selector, std::vector<PhyLoopBackResult>* results, uint8_t* passed) {
    debugLog(3, "Entering AdapterDataMfi::startDiagPhyLoopBackTest");
    // Set before anything can fail, so 1 means a pass only together with a returned status of 0.
    if (passed != nullptr) *passed = 1;
    uint32_t phys = 0;
    if (getPhyCount(&phys) != 0) return -1;
    // Room for the head and one entry per phy: 8 phys give 72 + 24 * 8 = 264 bytes. The size is
    // also placed in the first four bytes of the buffer before sending.
    uint32_t size = static_cast<uint32_t>(kLoopBackHead + kLoopBackEntry * phys);
    std::unique_ptr<uint8_t[]> buffer(new uint8_t[size]());
    std::memcpy(buffer.get(), &size, sizeof(size));
    Controller* controller = getController();
    if (controller == nullptr) return -1;
    DcmdMbox mbox;
    mbox.b[0] = selector;
    DcmdMfiDpPrvParams params(VX_DCMD_CTRL_DIAG_PHY_LOOPBACK, mbox, buffer.get(), size);
    int32_t status = controller->execute(params);
    if (status == 0) {
        uint32_t entries = buffer[69];
        // The reply's own count is bounded by the phy count, because the buffer was sized from the
        // latter.
        for (uint32_t i = 0; i < entries && i < phys; ++i) {
            const uint8_t* e = buffer.get() + kLoopBackHead + kLoopBackEntry * i;
            // An entry with this bit set is left out entirely: it adds no result and cannot clear
            // `passed`. The stored index stays the position in the table, so the indexes in the
            // results may have gaps.
            if (e[0] & 0x01) continue;
            if (e[1] != 0 && passed != nullptr) *passed = 0;
            if (results != nullptr) results->push_back({i, e[2], u32At(e, 4), u32At(e, 8), u32At(e, 12), u32At(e, 16)});
        }
    }
    debugLog(3, "Exiting AdapterDataMfi::startDiagPhyLoopBackTest");
    return status;
}

int32_t AdapterDataMfi::startDiagPhyLoopBackTest(uint8_t selector, json::Array& rows, uint8_t* passed) {
    std::vector<PhyLoopBackResult> found;
    int32_t status = runPhyLoopBack(selector, &found, passed);
    ctrlsections::addPhyLoopBackRows(found, rows);
    return status;
}
