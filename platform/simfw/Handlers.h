// The simulated firmware's DCMD handlers: one table keyed by opcode, filled by the opcode
// families (one file each), and the checks every command passes before its handler runs.
#pragma once

#include <cstddef>
#include <cstdint>

#include "firmware/DcmdVocabulary.h"
#include "platform/simhost/SimHost.h"

namespace simfw {

using simhost::json;

// One DCMD as the controller receives it.
struct Request {
    uint32_t opcode = 0;
    uint8_t mbox[12] = {};
    uint8_t* data = nullptr;
    uint32_t length = 0;
    DcmdDirection direction = DcmdDirection::None;
};

class Context {
public:
    Context(simhost::SimHost& host, json& ctrl, const Request& request, const simhost::Fault& fault)
        : host(host), ctrl(ctrl), request(request), fault(fault) {}

    simhost::SimHost& host;
    json& ctrl;
    const Request& request;
    const simhost::Fault& fault;

    uint8_t mboxByte(size_t i) const { return request.mbox[i]; }
    uint16_t mboxU16(size_t at) const;
    uint32_t mboxWord(size_t word) const;

    // Writes the reply into the data area: never beyond its length, nor beyond a short-reply fault.
    uint32_t reply(const void* record, size_t size) const;
    // Copies a written record of `size` bytes; false when the command carries fewer.
    bool take(void* record, size_t size) const;
    // Marks the state changed; the look-ups that follow walk the state as it is now.
    void changed() const;
    // The same for a change the packet does not have to keep: time moving on, or what the
    // controller holds only while it runs (an open flash transaction).
    void moved() const;
};

using Handler = uint32_t (*)(Context&);

// The LD a mailbox names by its reference (bytes 0 to 3); a stale sequence number names none.
uint32_t ldByReference(Context& c, json** out);

// What a handler may do to the state: a handler that changes nothing reads through the
// controller's index (platform/simfw/Index.h); one that changes the state but never the
// configuration runs as it is; one that may change the configuration has its change checked as
// a load would check it, and undone when a load would refuse it. A row without a mark may change
// it: only a command that carries no data back (its direction in the opcode table) goes unmarked.
enum HandlerEffect { kUnmarked, kMayChange, kReadsOnly, kKeepsConfiguration };

struct HandlerRow {
    uint32_t opcode;
    Handler handler;
    HandlerEffect effect = kUnmarked;
    // Of a row that changes the state only for some mailboxes: whether this mailbox only reads.
    bool (*readsOnlyWith)(const uint8_t* mbox) = nullptr;
};

// The rows of one opcode family.
struct HandlerFamily {
    const char* name;
    const HandlerRow* rows;
    size_t count;
};

extern const HandlerFamily controllerHandlers;
extern const HandlerFamily configHandlers;
extern const HandlerFamily ldHandlers;
extern const HandlerFamily driveHandlers;
extern const HandlerFamily enclosureHandlers;
extern const HandlerFamily eventHandlers;
extern const HandlerFamily batteryHandlers;
extern const HandlerFamily securityHandlers;
extern const HandlerFamily reportHandlers;
extern const HandlerFamily statusHandlers;
extern const HandlerFamily driveOpHandlers;
extern const HandlerFamily ldOperationHandlers;
extern const HandlerFamily ctrlDataHandlers;
extern const HandlerFamily foreignHandlers;
extern const HandlerFamily termLogHandlers;
extern const HandlerFamily ctrlSetHandlers;
extern const HandlerFamily ldSettingHandlers;
extern const HandlerFamily maintenanceHandlers;
extern const HandlerFamily diagHandlers;
extern const HandlerFamily flashHandlers;
// The debug-queue part of the terminal-log read (mailbox word 1 of 1 or 2).
uint32_t debugQueueRead(Context& c);
extern const HandlerFamily driveStateHandlers;
extern const HandlerFamily driveDownloadHandlers;

// Every family, in one list.
extern const HandlerFamily* const handlerFamilies[];
extern const size_t handlerFamilyCount;

// The handler of the opcode, or null when the opcode is not modelled.
Handler findHandler(uint32_t opcode);
// Whether the opcode's handler reads only, with this mailbox (12 bytes).
bool readsOnly(uint32_t opcode, const uint8_t* mbox);
// The mark of the opcode's row; kUnmarked when the opcode is not modelled.
HandlerEffect effectOf(uint32_t opcode);

// Runs one DCMD against the controller: an unmodelled opcode answers status 1 and sets
// *unmodelled; a direction other than the vocabulary's, or data missing for it, is refused.
uint32_t runDcmd(simhost::SimHost& host, json& ctrl, const Request& request, const simhost::Fault& fault,
                 bool* unmodelled);

}  // namespace simfw
