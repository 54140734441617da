// The handler table keyed by opcode, and the checks in front of every handler.
#include "platform/simfw/Handlers.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "firmware/DcmdOpcodes.h"
#include "firmware/FwStatus.h"
#include "platform/simfw/HandlerTable.h"
#include "platform/simfw/Index.h"

namespace simfw {

// Little-endian: bytes 0x34, 0x12 at `at` give 0x1234. Nothing checks the offset, so with the
// 12-byte mailbox `at` may be 10 at most.
uint16_t Context::mboxU16(size_t at) const {
    return static_cast<uint16_t>(request.mbox[at] | (request.mbox[at + 1] << 8));
}

// `word` counts 32-bit words, not bytes: 0 to 2, word 1 being bytes 4 to 7. The copy takes the
// host's byte order, where mboxU16 fixes its own.
uint32_t Context::mboxWord(size_t word) const {
    uint32_t w;
    std::memcpy(&w, request.mbox + 4 * word, sizeof(w));
    return w;
}

// The smallest of three sizes wins: a 100-byte record with a length of 64 and a short-reply fault
// of 16 copies 16 bytes. A cut or absent reply still answers OK, so the caller cannot tell from
// the status.
uint32_t Context::reply(const void* record, size_t size) const {
    size_t n = size < request.length ? size : request.length;
    if (fault.hasShortReply && fault.shortReply < n) n = fault.shortReply;
    if (request.data != nullptr && n != 0) std::memcpy(request.data, record, n);
    return VX_STAT_OK;
}

void Context::changed() const {
    host.markChanged();
    dropIndexes();
}

void Context::moved() const {
    host.markMoved();
    dropIndexes();
}

// On false the record is left untouched; bytes beyond `size` are ignored.
bool Context::take(void* record, size_t size) const {
    if (request.data == nullptr || request.length < size) return false;
    std::memcpy(record, request.data, size);
    return true;
}

// The order matters when two families list the same opcode: the row of the earlier family is the
// one that runs.
const HandlerFamily* const handlerFamilies[] = {
    &controllerHandlers, &configHandlers,        &ldHandlers,       &driveHandlers,      &enclosureHandlers,
    &eventHandlers,      &batteryHandlers,       &securityHandlers, &reportHandlers,     &statusHandlers,
    &driveOpHandlers,    &ldOperationHandlers,   &ctrlDataHandlers, &foreignHandlers,    &termLogHandlers,
    &ctrlSetHandlers,    &maintenanceHandlers,   &diagHandlers,     &driveStateHandlers, &flashHandlers,
    &ldSettingHandlers,  &driveDownloadHandlers,
};
const size_t handlerFamilyCount = sizeof(handlerFamilies) / sizeof(handlerFamilies[0]);

namespace {

// A modelled opcode: its handler row and its vocabulary row (null when the vocabulary lacks it).
struct Modelled {
    uint32_t opcode;
    const HandlerRow* row;
    const DcmdOpcodeRow* vocabulary;
};

bool opcodeBelow(const Modelled& m, uint32_t opcode) { return m.opcode < opcode; }

// The first row of an opcode in the order the families list them, sorted by opcode: built in one
// piece at the first look-up.
const std::vector<Modelled>& table() {
    // The entries point at the families' rows instead of copying them, so those rows must stay in
    // place for as long as the program runs.
    static const std::vector<Modelled> rows = [] {
        size_t count = 0;
        for (size_t f = 0; f < handlerFamilyCount; ++f) count += handlerFamilies[f]->count;
        std::vector<Modelled> m;
        m.reserve(count);
        for (size_t f = 0; f < handlerFamilyCount; ++f)
            for (size_t i = 0; i < handlerFamilies[f]->count; ++i) {
                const HandlerRow& row = handlerFamilies[f]->rows[i];
                // Its vocabulary row: the first DCMD row of the opcode.
                m.push_back({row.opcode, &row, findDcmdOpcode(DcmdTable::Dcmd, row.opcode)});
            }
        // Stability keeps rows of equal opcode in family order, which the look-up relies on to
        // find the first.
        std::stable_sort(m.begin(), m.end(), [](const Modelled& a, const Modelled& b) { return a.opcode < b.opcode; });
        return m;
    }();
    return rows;
}

const Modelled* modelled(uint32_t opcode) {
    const std::vector<Modelled>& rows = table();
    const auto it = std::lower_bound(rows.begin(), rows.end(), opcode, opcodeBelow);
    // The search stops at the first opcode not below the wanted one, hence the equality test:
    // among 10, 20, 20 a search for 20 gives the first 20, while 15 also lands there and gives
    // null.
    return it != rows.end() && it->opcode == opcode ? &*it : nullptr;
}

}  // namespace

// Walks the families rather than the sorted table, so a repeated opcode appears once for each of
// its rows.
std::vector<ModelledOpcode> modelledOpcodes() {
    std::vector<ModelledOpcode> rows;
    for (size_t f = 0; f < handlerFamilyCount; ++f)
        for (size_t i = 0; i < handlerFamilies[f]->count; ++i)
            rows.push_back({handlerFamilies[f]->rows[i].opcode, handlerFamilies[f]->name});
    return rows;
}

// A row whose opcode the vocabulary lacks is still found here, though runDcmd answers it as
// unmodelled.
Handler findHandler(uint32_t opcode) {
    const Modelled* m = modelled(opcode);
    return m != nullptr ? m->row->handler : nullptr;
}

namespace {

bool rowReadsOnly(const HandlerRow& row, const uint8_t* mbox) {
    return row.effect == kReadsOnly || (row.readsOnlyWith != nullptr && row.readsOnlyWith(mbox));
}

}  // namespace

bool readsOnly(uint32_t opcode, const uint8_t* mbox) {
    const Modelled* m = modelled(opcode);
    return m != nullptr && rowReadsOnly(*m->row, mbox);
}

HandlerEffect effectOf(uint32_t opcode) {
    const Modelled* m = modelled(opcode);
    return m != nullptr ? m->row->effect : kUnmarked;
}

uint32_t runDcmd(simhost::SimHost& host, json& ctrl, const Request& request, const simhost::Fault& fault,
                 bool* unmodelled) {
    const Modelled* m = modelled(request.opcode);
    const DcmdOpcodeRow* row = m != nullptr ? m->vocabulary : nullptr;
    // The flag is only ever set here, never cleared, so the caller initializes it.
    if (row == nullptr) {
        *unmodelled = true;
        return VX_STAT_INVALID_OPCODE;
    }
    Handler handler = m->row->handler;
    if (request.direction != row->direction) return VX_STAT_INVALID_ARGUMENTS;
    // An error-statistics reset (mailbox byte 0 = 1) carries no data.
    const bool statsReset = request.opcode == VX_DCMD_PD_ERROR_STATS && request.mbox[0] == 1 && request.length == 0;
    bool hasData = request.direction != DcmdDirection::None && !statsReset;
    if (hasData && (request.data == nullptr || request.length == 0)) return VX_STAT_INVALID_ARGUMENTS;
    Context context(host, ctrl, request, fault);
    if (rowReadsOnly(*m->row, request.mbox)) {
        // Lives until the handler has returned, so the whole handler runs within its scope.
        IndexedReads reads(ctrl);
        return handler(context);
    }
    dropIndexes();
    // These handlers skip the copy of the controller state and the validation below.
    if (m->row->effect == kKeepsConfiguration) {
        const uint32_t status = handler(context);
        dropIndexes();
        return status;
    }
    // The firmware keeps no configuration it could not read back: a change that would leave one
    // is undone and refused.
    json before = ctrl;
    uint32_t status = handler(context);
    dropIndexes();
    // Checked whatever status the handler gave: a handler that fails halfway keeps its partial
    // change if the result still validates.
    if (!simhost::validateController(ctrl, "controller").empty()) {
        // Replaces the whole controller state, so references into it taken before this point no
        // longer hold.
        ctrl = std::move(before);
        status = VX_STAT_WRONG_STATE;
    }
    return status;
}

}  // namespace simfw
