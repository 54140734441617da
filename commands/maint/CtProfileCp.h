// /cx show profile and /cx set profile profileid=N: the controller's profiles and the switch to one.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "base/ArrayList.h"
#include "dispatch/VWCliRootCp.h"

class CmdObject;
class CpController;

class CtProfileCp : public VWCliRootCp {
public:
    static CtProfileCp* createCp(uint16_t typeCode) { return cprow::create<CtProfileCp>(typeCode); }
    static ArrayList<unsigned short>* getTokenIdList() { return cprow::tokenIdList<CtProfileCp>(); }

    int process(CpController* controller, CmdObject* cmd) override;
    // 0 when the profile rows were built, -1 otherwise.
    int getProfileList(CpController* controller, json::Object& row);
    // The rows of a whole profile-information reply: entries stepped by the reply's own entry
    // size, never past the reply.
    int addProfileRows(const std::vector<uint8_t>& info, uint16_t currentId, uint16_t pendingId, uint16_t count,
                       uint8_t oemId);
    static void addProfileRow(const char* mode, const std::string& idText, uint16_t maxPhysicalDrives,
                              uint16_t maxLogicalDrives, uint16_t maxPcieDevices, uint16_t maxAhciDevices, bool optimal,
                              bool compatible, bool isDefault, bool current, bool pending, bool writeBack,
                              json::Object& row);
    static std::string getProfileLegend();
    // "RAID", "HBA", "SDS", "JBOD" ("eHBA" with OEM id 2), else "Undefined".
    static const char* modeText(uint8_t mode, uint8_t oemId);

    const json::Array& rows() const { return profiles; }

private:
    json::Object row;
    json::Array profiles;
};
