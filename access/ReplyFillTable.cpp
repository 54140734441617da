// The fill rule of every firmware read: one row per opcode that carries data from the controller.
#include "access/ReplyFillTable.h"

#include <cstring>

#include "firmware/Battery.h"
#include "firmware/ConfigData.h"
#include "firmware/DcmdOpcodes.h"
#include "firmware/Enclosure.h"
#include "firmware/EventRecord.h"
#include "firmware/LdRecords.h"
#include "firmware/PdInfo.h"
#include "firmware/SasConfig.h"
#include "firmware/Security.h"

namespace {

constexpr FillTerm none() { return {0, 0, 0, 0}; }
// count x entry bytes, the count a countWidth-byte value at countAt.
constexpr FillTerm count(uint16_t at, uint8_t width, uint16_t entry) { return {at, width, entry, 0}; }
// count x entry bytes, the entry size the reply's 16-bit value at entryAt.
constexpr FillTerm countSized(uint8_t at, uint8_t width, uint8_t entryAt) { return {at, width, 0, entryAt}; }

constexpr ReplyFillRow whole(uint32_t opcode, int16_t mbox = -1) {
    return {opcode, mbox, ReplyFill::Whole, 0, {none(), none(), none()}, 0, 0, 0, false};
}
constexpr ReplyFillRow open(uint32_t opcode) {
    return {opcode, -1, ReplyFill::Open, 0, {none(), none(), none()}, 0, 0, 0, false};
}
constexpr ReplyFillRow counted(uint32_t opcode, uint32_t head, FillTerm a, FillTerm b = none(), FillTerm c = none(),
                               int16_t mbox = -1, uint32_t headRead = 0) {
    return {opcode, mbox, ReplyFill::Counted, head, {a, b, c}, headRead, 0, 0, false};
}
// Data both ways: a reply that fills its bytes from replyAt to replyEnd (0: to the length).
constexpr ReplyFillRow bothWays(uint32_t opcode, int16_t mbox, uint16_t replyAt, uint16_t replyEnd = 0) {
    return {opcode, mbox, ReplyFill::Whole, 0, {none(), none(), none()}, 0, replyAt, replyEnd, false};
}
// A command that acts and brings its answer back in the buffer, judged on its one reply.
constexpr ReplyFillRow actWhole(uint32_t opcode, int16_t mbox = -1) {
    return {opcode, mbox, ReplyFill::Whole, 0, {none(), none(), none()}, 0, 0, 0, true};
}
constexpr ReplyFillRow actCounted(uint32_t opcode, uint16_t replyAt, uint32_t head, FillTerm a) {
    return {opcode, -1, ReplyFill::Counted, head, {a, none(), none()}, 0, replyAt, 0, true};
}

// A configuration record (current, foreign, or one LD's): its header counts arrays, LDs and
// spares and gives the size of each kind of record.
constexpr ReplyFillRow configuration(uint32_t opcode) {
    return counted(opcode, sizeof(VX_CONFIG_HEADER), countSized(4, 2, 6), countSized(8, 2, 10), countSized(12, 2, 14));
}

// Heads and entries of the lists whose layouts live with their readers.
const uint32_t kCompListHead = 8, kCompEntry = 72, kCompHeadRead = 80;
const uint32_t kScrubHead = 8, kScrubEntry = 64;
const uint32_t kProfileHead = 16;
const uint32_t kSnapdumpListHead = 8, kSnapdumpHeader = 32, kSnapdumpDataHead = 12;
const uint32_t kLdExtListHead = 8, kLdExtEntry = 32;
const uint32_t kSnapshotHead = 288, kSnapshotEntry = 88, kSnapshotViewEntry = 144, kViewListUnit = 152;
const uint32_t kLinkConfigHead = 48, kLinkConfigEntry = 32;
const uint32_t kNvmeErrorHead = 16, kNvmeErrorEntry = 16;
// The span list: its size word and drive list are the request, the spans between them the reply.
const uint16_t kSpanListSpans = 4, kSpanListDrives = 16;

}  // namespace

// Opcodes that no command sends keep the strict rule: a record of its length.
const ReplyFillRow replyFillRows[] = {
    whole(VX_DCMD_CTRL_GET_INFO),
    whole(VX_DCMD_CTRL_PROPERTIES_GET),
    whole(VX_DCMD_CTRL_ALARM_GET),
    whole(VX_DCMD_CTRL_EVENT_GET_INFO),
    // Up to as many events as the length holds: the list's count says how many came.
    counted(VX_DCMD_CTRL_EVENT_GET, kEvtListHeaderSize, count(0, 4, kEvtRecordSize)),
    whole(VX_DCMD_CTRL_EVENT_COUNT),
    whole(VX_DCMD_CTRL_01040500),
    whole(VX_DCMD_CTRL_PR_GET_STATUS),
    whole(VX_DCMD_CTRL_PR_GET_PROPERTIES),
    whole(VX_DCMD_CTRL_TIME_GET),
    whole(VX_DCMD_CTRL_TIME_SECS_GET),
    // The terminal log: as much text as the controller holds.
    open(VX_DCMD_CTRL_TTY_READ),
    whole(VX_DCMD_CTRL_TTY_LOG_STATE_GET),
    whole(VX_DCMD_CTRL_010B0100),
    whole(VX_DCMD_CTRL_BIOS_DATA_GET),
    whole(VX_DCMD_CTRL_010C0300),
    whole(VX_DCMD_CTRL_BIOS_010C0700),
    whole(VX_DCMD_CTRL_010E0100),
    whole(VX_DCMD_CTRL_010E0101),
    whole(VX_DCMD_CTRL_MFC_DEFAULTS_GET),
    whole(VX_DCMD_CTRL_010E0203),
    whole(VX_DCMD_CTRL_MFC_MFG_GET),
    whole(VX_DCMD_CTRL_MFC_MFG_2_GET),
    whole(VX_DCMD_CTRL_VPD_READ),
    whole(VX_DCMD_CTRL_OEM_INFO_GET),
    whole(VX_DCMD_CTRL_DATA_PAGE_READ),
    // The 80-byte head read counts the components; the list read carries the entries alone.
    counted(VX_DCMD_CTRL_FLASH_COMP_INFO_GET, kCompListHead, count(4, 4, kCompEntry), none(), none(), -1,
            kCompHeadRead),
    whole(VX_DCMD_CTRL_010F0800),
    whole(VX_DCMD_CTRL_SSC_FLUSH_STATUS_GET),
    // The caller's request rides in the buffer it reads the results into.
    open(VX_DCMD_CTRL_DIAG_START),
    counted(VX_DCMD_CTRL_MEM_SCRUB_PATTERNS_GET, kScrubHead, count(4, 4, kScrubEntry)),
    whole(VX_DCMD_CTRL_PD_FW_DOWNLOAD_STATUS),
    whole(VX_DCMD_CTRL_CC_SCHED_GET_STATUS),
    whole(VX_DCMD_CTRL_CC_SCHED_GET_PROPERTIES),
    whole(VX_DCMD_CTRL_LOCK_KEY_SUGGEST),
    whole(VX_DCMD_CTRL_LOCK_KEY_KEYID_GET),
    whole(VX_DCMD_CTRL_01170200),
    whole(VX_DCMD_CTRL_POWER_MONITOR_GET),
    whole(VX_DCMD_CTRL_01170400),
    whole(VX_DCMD_CTRL_01170500),
    whole(VX_DCMD_CTRL_01170600),
    // A capture chunk: its length comes back in the mailbox, not in the data.
    open(VX_DCMD_CTRL_AEC_GET),
    whole(VX_DCMD_CTRL_AEC_SETTINGS_GET),
    whole(VX_DCMD_CTRL_IOV_PRIVATE_INFO_GET),
    whole(VX_DCMD_CTRL_HA_GET),
    whole(VX_DCMD_CTRL_PERSONALITY_GET),
    counted(VX_DCMD_CTRL_PROFILE_LIST_GET, kProfileHead, countSized(6, 2, 4)),
    whole(VX_DCMD_CTRL_SNAPDUMP_PROP_GET),
    // Byte 0 = 1: the header list; 2: a data chunk whose length stands at byte 8.
    counted(VX_DCMD_CTRL_SNAPDUMP_GET, kSnapdumpListHead, count(0, 1, kSnapdumpHeader), none(), none(), 1),
    counted(VX_DCMD_CTRL_SNAPDUMP_GET, kSnapdumpDataHead, count(8, 4, 1), none(), none(), 2),
    whole(VX_DCMD_CTRL_SNAPDUMP_GET),
    counted(VX_DCMD_PD_GET_LIST, sizeof(VX_PD_LIST), count(4, 4, sizeof(VX_PD_ADDRESS))),
    counted(VX_DCMD_PD_LIST_QUERY, sizeof(VX_PD_LIST), count(4, 4, sizeof(VX_PD_ADDRESS))),
    whole(VX_DCMD_PD_GET_INFO),
    whole(VX_DCMD_PD_GET_SMART_INFO),
    whole(VX_DCMD_PD_ERROR_STATS),
    whole(VX_DCMD_PD_SMART_CARRIER_INFO_GET),
    whole(VX_DCMD_PD_GET_PROGRESS),
    whole(VX_DCMD_PD_VALIDATION_GET),
    whole(VX_DCMD_PD_020D0100),
    whole(VX_DCMD_PD_02200000),
    whole(VX_DCMD_LD_GET_LIST),
    counted(VX_DCMD_LD_LIST_QUERY, kLdTargetIdListIds, count(4, 4, 1)),
    counted(VX_DCMD_LD_LIST_EXT_GET, kLdExtListHead, count(4, 4, kLdExtEntry)),
    whole(VX_DCMD_LD_GET_INFO),
    whole(VX_DCMD_LD_GET_PROPERTIES),
    whole(VX_DCMD_LD_03070200),
    whole(VX_DCMD_LD_GET_PROGRESS),
    whole(VX_DCMD_LD_ALLOWED_OPS_GET),
    // No length of its own.
    open(VX_DCMD_LD_030B0100),
    whole(VX_DCMD_LD_PRESERVED_CACHE_GET),
    whole(VX_DCMD_LD_BBM_LOG_GET),
    // One log per target id, whatever the count.
    whole(VX_DCMD_LD_BBM_LOG_DETAIL_GET),
    counted(VX_DCMD_LD_SNAPSHOT_INFO_GET, kSnapshotHead, count(32, 1, kSnapshotEntry),
            count(33, 1, kSnapshotViewEntry)),
    whole(VX_DCMD_LD_VIEW_INFO_GET),
    counted(VX_DCMD_LD_VIEW_LIST_GET, kViewListUnit, count(4, 4, kViewListUnit)),
    whole(VX_DCMD_LD_030F0B00),
    whole(VX_DCMD_LD_030F0C00),
    counted(VX_DCMD_LD_SSCD_TARGET_IDS_GET, kLdTargetIdListIds, count(4, 4, 1)),
    whole(VX_DCMD_LD_SSCD_03100300),
    configuration(VX_DCMD_LD_03110200),
    whole(VX_DCMD_LD_VF_MAP_GET),
    whole(VX_DCMD_LD_VF_AFFILIATION_GET),
    configuration(VX_DCMD_CFG_READ),
    whole(VX_DCMD_CFG_FOREIGN_SCAN),
    configuration(VX_DCMD_CFG_FOREIGN_DISPLAY),
    configuration(VX_DCMD_CFG_FOREIGN_PREVIEW),
    whole(VX_DCMD_CFG_ALLOWED_OPS_GET),
    whole(VX_DCMD_BBU_GET_STATUS),
    whole(VX_DCMD_BBU_GET_CAPACITY_INFO),
    whole(VX_DCMD_BBU_GET_DESIGN_INFO),
    whole(VX_DCMD_BBU_GET_PROPERTIES),
    counted(VX_DCMD_BBU_MODES_GET, kBbuModeListHead, count(0, 4, sizeof(VX_BBU_MODE_ENTRY))),
    whole(VX_DCMD_BBU_DATA_PAGE_GET),
    whole(VX_DCMD_SAS_CONFIG_GET_PHY_CONNECTIONS),
    whole(VX_DCMD_SAS_CONFIG_MUX_GET),
    whole(VX_DCMD_SAS_CONFIG_GET_CONNECTORS),
    // Byte 0 = 1: the extended list, whose head counts the bytes after it; else the classic list.
    counted(VX_DCMD_ENCL_GET_LIST, sizeof(VX_ENCL_EXT_LIST), count(0, 4, 1), none(), none(), 1),
    whole(VX_DCMD_ENCL_GET_LIST),
    whole(VX_DCMD_DPM_GET_CONFIG),
    whole(VX_DCMD_DPM_GET_DATA),
    whole(VX_DCMD_OOB_INFO_GET),
    whole(VX_DCMD_PCIE_GET_LANE_CONNECTIONS),
    counted(VX_DCMD_PCIE_LINK_CONFIG_GET, kLinkConfigHead, count(47, 1, kLinkConfigEntry)),
    counted(VX_DCMD_PCIE_NVME_ERROR_LIST_GET, kNvmeErrorHead, count(2, 2, kNvmeErrorEntry)),
    // Private DCMDs (the OEM information and the data page read share their rows above).
    whole(VX_DCMD_PRV_010E8483),
    whole(VX_DCMD_PRV_010EE300),
    // The caller's size rides in the buffer it reads the results into.
    open(VX_DCMD_CTRL_DIAG_PHY_LOOPBACK),

    // Data both ways: only what the reply fills beyond the request is judged. A command that acts
    // is never sent again: one that answers in its buffer is judged on its one reply, the others
    // are not judged.
    // A configuration page: the 31-byte head asks, the page after it answers.
    bothWays(VX_DCMD_SAS_CONFIG_PAGE, -1, sas_config_page::kHeadSize),
    bothWays(VX_DCMD_CTRL_MFG_EXT_PAGE_GET, -1, sas_config_page::kHeadSize),
    // Byte 0 = 1: the flash information; any other value erases the flash and answers the same record.
    bothWays(VX_DCMD_CTRL_FLASH_ERASE, 1, 0),
    actWhole(VX_DCMD_CTRL_FLASH_ERASE),
    bothWays(VX_DCMD_LD_SPAN_LIST_GET, -1, kSpanListSpans, kSpanListDrives),
    // Byte 0 = 0: the current settings, 3: the supported ones; 1 and 2 write the record.
    bothWays(VX_DCMD_CFG_AUTO_PARAMS, 0, 0),
    bothWays(VX_DCMD_CFG_AUTO_PARAMS, 3, 0),
    open(VX_DCMD_CFG_AUTO_PARAMS),
    // The count of drives spun up comes back over the request's own count.
    open(VX_DCMD_PD_SPIN_UP),
    // The export makes the signing request it answers: the firmware keeps it.
    actCounted(VX_DCMD_CTRL_PSEC_CSR_EXPORT, psec_csr::kLengthAt, psec_csr::kCsrAt, count(psec_csr::kLengthAt, 2, 1)),
    // The query rides in the mailbox.
    bothWays(VX_DCMD_LD_SNAPSHOT_030F0300, -1, 0),
};
const size_t replyFillRowCount = sizeof(replyFillRows) / sizeof(replyFillRows[0]);

const ReplyFillRow* findReplyFill(uint32_t opcode, uint8_t mboxByte0) {
    for (const ReplyFillRow& row : replyFillRows)
        if (row.opcode == opcode && (row.mboxByte0 < 0 || row.mboxByte0 == mboxByte0)) return &row;
    return nullptr;
}

namespace {

uint64_t valueAt(const uint8_t* reply, uint32_t length, uint32_t at, uint32_t width) {
    if (at + width > length) return 0;
    uint64_t value = 0;
    for (uint32_t i = width; i-- > 0;) value = value << 8 | reply[at + i];
    return value;
}

}  // namespace

uint32_t replyAreaEnd(const ReplyFillRow& row, uint32_t length) {
    return row.replyEnd != 0 && row.replyEnd < length ? row.replyEnd : length;
}

uint32_t replyFillNeeded(const ReplyFillRow& row, const uint8_t* reply, uint32_t length) {
    if (row.fill == ReplyFill::Open) return 0;
    if (row.fill == ReplyFill::Whole || (row.headReadLength != 0 && length != row.headReadLength))
        return replyAreaEnd(row, length);
    uint64_t needed = row.head, fields = 0;
    for (const FillTerm& t : row.terms) {
        if (t.countWidth == 0) continue;
        const uint32_t entryAt = t.entry != 0 ? 0 : t.entryAt;
        const uint32_t entryWidth = t.entry != 0 ? 0 : 2;
        const uint64_t entry = t.entry != 0 ? t.entry : valueAt(reply, length, entryAt, entryWidth);
        needed += valueAt(reply, length, t.countAt, t.countWidth) * entry;
        // The count and the entry size are part of the reply too.
        const uint64_t countEnd = t.countAt + t.countWidth, entryEnd = entryAt + entryWidth;
        fields = countEnd > fields ? countEnd : fields;
        fields = entryEnd > fields ? entryEnd : fields;
    }
    if (fields > needed) needed = fields;
    return needed < length ? static_cast<uint32_t>(needed) : length;
}
