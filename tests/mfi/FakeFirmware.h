// A controller whose firmware is a table of records per opcode, recording every DCMD it receives.
#pragma once

#include <cstdint>
#include <cstring>
#include <functional>
#include <map>
#include <vector>

#include "access/DataProvider.h"
#include "access/DcmdMfiDpParams.h"
#include "access/QenSasHwrController.h"
#include "access/QxCtrlId.h"

struct DcmdCall {
    uint32_t opcode;
    uint8_t mbox[12];
    uint32_t length;
    std::vector<uint8_t> data;  // the buffer as sent
};

class FakeFirmware : public DataProvider {
public:
    // Replies by opcode: the record is copied into the reply, cut to the command's length.
    std::map<uint32_t, std::vector<uint8_t>> records;
    // A failing status by opcode.
    std::map<uint32_t, int32_t> failures;
    // Handlers that answer instead of the record table.
    std::map<uint32_t, std::function<int32_t(const DcmdCall&, uint8_t*)>> handlers;
    std::vector<DcmdCall> calls;

    template <typename Record>
    void set(uint32_t opcode, const Record& record) {
        const uint8_t* p = reinterpret_cast<const uint8_t*>(&record);
        records[opcode].assign(p, p + sizeof(Record));
    }

    size_t count(uint32_t opcode) const {
        size_t n = 0;
        for (const DcmdCall& c : calls) n += c.opcode == opcode;
        return n;
    }
    const DcmdCall* last(uint32_t opcode) const {
        for (auto it = calls.rbegin(); it != calls.rend(); ++it)
            if (it->opcode == opcode) return &*it;
        return nullptr;
    }

    bool canHandle(uint8_t kind) override { return kind == DpParams::kDcmd; }
    int32_t process(DpParams& params) override {
        DcmdMfiDpParams& dcmd = dynamic_cast<DcmdMfiDpParams&>(params);
        DcmdCall call;
        call.opcode = dcmd.getOpcode();
        std::memcpy(call.mbox, dcmd.getMbox().b, sizeof(call.mbox));
        call.length = dcmd.getDataLength();
        uint8_t* buffer = static_cast<uint8_t*>(dcmd.getDataBuffer());
        if (buffer != nullptr) call.data.assign(buffer, buffer + call.length);
        calls.push_back(call);
        auto failure = failures.find(call.opcode);
        if (failure != failures.end()) return failure->second;
        auto handler = handlers.find(call.opcode);
        if (handler != handlers.end()) return handler->second(call, buffer);
        auto record = records.find(call.opcode);
        if (record != records.end() && buffer != nullptr)
            std::memcpy(buffer, record->second.data(), std::min<size_t>(call.length, record->second.size()));
        return 0;
    }
};

// A RAID-family controller answered by a FakeFirmware.
struct FakeController {
    FakeController() : id(0), controller(&id) { controller.addDataProvider(&firmware); }
    QxCtrlId id;
    FakeFirmware firmware;
    QenSasHwrController controller;
};
