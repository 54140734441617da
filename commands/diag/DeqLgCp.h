// The debug-queue log processor: /cx show dequeuelog file=<name>.
#pragma once

#include <cstdint>
#include <string>

#include "base/ArrayList.h"
#include "dispatch/VWCliRootCp.h"

class CmdObject;
class CpController;

class DeqLgCp : public VWCliRootCp {
public:
    enum : uint32_t { kHeaderSize = 192, kMaxData = 16u << 20 };

    DeqLgCp() {}
    ~DeqLgCp() override {}

    int process(CpController* controller, CmdObject* cmd) override;

    static DeqLgCp* createCp(uint16_t typeCode) { return cprow::create<DeqLgCp>(typeCode); }
    static ArrayList<unsigned short>* getTokenIdList() { return cprow::tokenIdList<DeqLgCp>(); }

    // The data size the header announces: fixed part + entry size x entry count.
    static uint64_t dataSize(const uint8_t* header);
    int32_t sendTTYLogCmd(uint32_t size, uint32_t word0, uint32_t word1, uint8_t* buffer, CpController* controller);

private:
    // The answer to a file that cannot be written: the file and the reason, also on standard error.
    int refuseFile(const std::string& path, int why);
};
