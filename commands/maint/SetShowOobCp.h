// /cx show oob and /cx set oob mode=i2c|pcie maxpayloadsize=N maxpacketsize=N: the out-of-band
// management transport of a RAID-family controller; IT-family adapters are refused.
#pragma once

#include <cstdint>
#include <string>

#include "base/ArrayList.h"
#include "dispatch/VWCliRootCp.h"

class CmdObject;
class CpController;

class SetShowOobCp : public VWCliRootCp {
public:
    static SetShowOobCp* createCp(uint16_t typeCode) { return cprow::create<SetShowOobCp>(typeCode); }
    static ArrayList<unsigned short>* getTokenIdList() { return cprow::tokenIdList<SetShowOobCp>(); }

    int process(CpController* controller, CmdObject* cmd) override;
    // -1, 0, or 1 when a firmware request failed.
    int handleVXOOBInfo(CpController* controller, bool isSet, const std::string& modeText);

    static void buildOobInfoRow(const std::string& mode, uint16_t payload, uint16_t packet, json::Object& row);
    static void buildOobStatusRow(uint8_t ctrlIndex, int status, const char* label, const std::string& text,
                                  json::Object& row);

private:
    uint8_t mode = 0;
    uint16_t maxPayloadSize = 0;
    uint16_t maxPacketSize = 0;
    std::string description;
};
