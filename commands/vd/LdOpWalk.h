// The state of one operation walk over logical drives: its rows, failure flag and last result.
#pragma once

#include <cstdint>
#include <string>

#include "command/KeyValueQuery.h"
#include "command/TokenIds.h"
#include "commands/vd/LdCpFrame.h"
#include "dispatch/ControllerAccess.h"

struct LdOpWalk {
    LdOpWalk(LdCpBase& cp, KeyValueQuery& options) : cp(cp), options(options), force(options.count(TOKEN_FORCE) > 0) {}

    // A refusal or failure row; the walk goes on with the next drive.
    void failed(uint8_t id, int code, const std::string& text) {
        cp.addLdRow(rowKind(), id, op, code, text);
        failure = true;
        if (code == cpaccess::kControllerBusy) busy = true;
    }
    void succeeded(uint8_t id) { cp.addLdRow(rowKind(), id, op, 0, ""); }
    // The request as the rows name it.
    LdRequest rowKind() const {
        LdRequest r = request;
        if (rowsWithoutEpd) r.epdWording = false;
        return r;
    }

    LdCpBase& cp;
    KeyValueQuery& options;
    LdRequest request;
    bool force;
    // Rows say "VD" or "JBOD", never "EPD".
    bool rowsWithoutEpd = false;
    bool failure = false;
    // The operation of the rows ("INIT", "CC", ...); empty until a branch ran.
    std::string op;
    // The status of the latest model call that counts for the result.
    int32_t last = 0;
    // A drive answered busy: the later drives are still walked, and the walk answers busy
    // whatever they answer.
    bool busy = false;
    int32_t result() const { return busy ? cpaccess::kControllerBusy : last; }
};
