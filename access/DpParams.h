// Base of every firmware-command parameter object: kind, caller's buffer, controller id.
#pragma once

#include <cstdint>

class ControllerId;

class DpParams {
public:
    // Parameter kinds.
    enum : uint8_t { kDcmd = 0, kDcdb = 1, kDriver = 2, kStp = 3, kLibPacket = 4, kSmp = 5, kNvme = 6 };

    explicit DpParams(void* dataBuffer) : dataBuffer(dataBuffer), ctrlId(nullptr) {}
    virtual uint8_t getKind() const = 0;
    virtual ~DpParams();

    void setDataBuffer(void* buffer) { dataBuffer = buffer; }
    void* getDataBuffer() const { return dataBuffer; }
    void setControllerId(ControllerId* id) { ctrlId = id; }
    ControllerId* getControllerId() const { return ctrlId; }

private:
    void* dataBuffer;
    ControllerId* ctrlId;
};
