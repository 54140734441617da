// /cx set personality behavior=JBOD|NONE [switches] [immediate]: the automatic-configuration
// behaviour mode and its switches.
#pragma once

#include <cstdint>
#include <string>

#include "base/ArrayList.h"
#include "dispatch/VWCliRootCp.h"

class CmdObject;
class CpController;

class SetPersonalityCp : public VWCliRootCp {
public:
    static SetPersonalityCp* createCp(uint16_t typeCode) { return cprow::create<SetPersonalityCp>(typeCode); }
    static ArrayList<unsigned short>* getTokenIdList() { return cprow::tokenIdList<SetPersonalityCp>(); }

    // 0, -1 or a firmware status.
    int process(CpController* controller, CmdObject* cmd) override;
    void addResultRow(uint8_t ctrlIndex, int status, const std::string& label, const std::string& text,
                      json::Object& row) const;

    // Applies one switch option to the 16-byte parameter record; its label, or null for a token
    // that is no switch.
    static const char* applySwitch(uint16_t tokenId, const std::string& value, uint8_t oemId, uint8_t* record);
    // The behaviour mode of a behavior value and the text its row shows.
    static uint8_t behaviourMode(const std::string& value, std::string* shown);
};
