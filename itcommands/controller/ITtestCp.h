// "/cx compare firmware|bios|ssid|fwprodid ver=..." on an IT-family adapter: the given text or
// number against the controller's.
#pragma once

#include <cstdint>
#include <string>

#include "base/ArrayList.h"
#include "dispatch/VWCliRootCp.h"

class CmdObject;
class CpController;

class ITtestCp : public VWCliRootCp {
public:
    // 0 when the comparison held (or nothing was asked), -1 when it failed, or the library status
    // of a failed image transfer.
    int process(CpController* cpController, CmdObject* cmd) override;

    // Hexadecimal digits into value ("x" skipped, at most 16 characters); 0 when the text was
    // read to its end, 1 when a character stopped it.
    static int parseHex(const std::string& text, uint64_t* value);

    static ITtestCp* createCp(uint16_t typeCode) { return cprow::create<ITtestCp>(typeCode); }
    static ArrayList<unsigned short>* getTokenIdList() { return cprow::tokenIdList<ITtestCp>(); }

private:
    int compareProductId(uint8_t type, uint32_t ctrlId, const std::string& given);
};
