// The base of the drive processors: the drive-list step with the controller's enclosures.
#pragma once

#include <cstdint>
#include <vector>

#include "dispatch/DriveListCp.h"

class CpController;
class RaidManager;

class DriveCp : public DriveListCp {
protected:
    // The controller's model, refreshed, made the current one; null when there is none.
    RaidManager* loadModel(CpController* controller);

    // From the controller's external-enclosure lists: every device id (complete) and the list
    // in which an enclosure reached over two paths appears once (listed).
    int32_t getEnclosureIds(CpController* cpController, std::vector<uint16_t>* complete,
                            std::vector<uint16_t>* listed) override;
};
