// The enclosure ids behind the drive processors' drive lists.
#include "commands/drive/DriveCp.h"

#include "commands/drive/DriveCpCommon.h"
#include "dispatch/CpController.h"
#include "dispatch/RaidCpAccess.h"
#include "mfi/ExtEnclList.h"
#include "model/RaidManager.h"

RaidManager* DriveCp::loadModel(CpController* controller) {
    RaidManager* rm = raidcp::modelOf(controller);
    if (rm == nullptr) return nullptr;
    rm->refresh();
    currentRaidManager = rm;
    return rm;
}

int32_t DriveCp::getEnclosureIds(CpController* cpController, std::vector<uint16_t>* complete,
                                 std::vector<uint16_t>* listed) {
    Controller* c = cpController != nullptr ? cpController->getController() : nullptr;
    if (c == nullptr) return -1;
    ExtEnclList* list = ExtEnclList::getInstance(c);
    if (list == nullptr) return -1;
    list->extractCompleteEnclosureList(c);
    for (uint8_t i = 0; i < list->getCompleteCount(); ++i) {
        uint16_t id = 0xFFFF;
        if (list->getCompleteEnclDeviceId(i, &id) == 0) complete->push_back(id);
    }
    list->extractEnclosureList(c, 0);
    for (uint8_t i = 0; i < list->getCount(); ++i) {
        uint16_t id = 0xFFFF;
        if (list->getEnclDeviceId(i, &id) == 0) listed->push_back(id);
    }
    return 0;
}

bool DriveCp::listDrives(CpController* controller, CmdObject* cmd, ArrayList<PhysicalDevice*>* out, int* result) {
    *result = extractDriveList(controller, cmd, out);
    if (*result == 0) return true;
    handleOuput(-1, "No drive found!");
    return false;
}

void DriveCp::actionRow(const std::string& path, int code, uint8_t* overall) {
    if (code != 0) *overall = drivecp::failByte(code);
    addDriveStatusRow(path, code != 0 ? drivecp::fwText(*this, code) : "-", code);
}
