// Property cases of the patrol-read and consistency-check schedules.
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>

#include "base/ArrayList.h"
#include "commands/ctrl/PropertyShow.h"
#include "commands/ctrl/SwCtPrCp.h"
#include "dispatch/RaidCpAccess.h"
#include "document/Resource.h"
#include "firmware/DcmdOpcodes.h"
#include "model/Adapter.h"
#include "model/PhysicalDevice.h"
#include "model/RaidManager.h"
#include "output/CtMessage.h"
#include "output/OutputSink.h"

namespace ctrlprops {

namespace {

const uint32_t kCurrentStateMessage = 0x31B0B;
const int kTextFormat = 2;
const uint16_t kOnline = 0x18;
const uint32_t kPrStateAt = 4;  // of the patrol-read status record

std::string startTimeText(const struct tm& t) {
    char text[48];
    snprintf(text, sizeof(text), "%02d/%02d/%02d, %02d:00:00", t.tm_mon + 1, t.tm_mday, t.tm_year + 1900, t.tm_hour);
    return text;
}

std::string delayText(uint32_t seconds) {
    if (seconds == 0xFFFFFFFFu) return "Continuous";
    char text[24];
    snprintf(text, sizeof(text), "%u hours", seconds / 3600);
    return text;
}

// Every id of the list, however long it is.
std::string idListText(ArrayList<uint16_t>& ids) {
    if (ids.getCount() == 0) return "None";
    std::string text;
    for (uint16_t i = 0; i < ids.getCount(); ++i) {
        if (i != 0) text += ",";
        text += std::to_string(ids.get(i));
    }
    return text;
}

// Texts indexed by firmware bytes: a value past the table gives its last text.
template <size_t N>
const char* boundedText(const char* const (&texts)[N], uint8_t value) {
    return texts[value < N ? value : N - 1];
}

const char* const kCcModes[] = {"Disabled", "Sequential", "Concurrent", "Invalid"};
const char* const kCcStates[] = {"Stopped", "Ready", "Active", "Aborted", "Unknown"};

// A state of 3 or more is "Paused" where an online drive has patrol read both active and paused.
bool pausedOnSomeDrive(PropertyShow& s) {
    RaidManager* rm = raidcp::modelOf(s.controller);
    ArrayList<PhysicalDevice*>* drives = nullptr;
    if (rm == nullptr || rm->getPdList(&drives) != 0 || drives == nullptr) return false;
    for (uint16_t i = 0; i < drives->getCount(); ++i) {
        PhysicalDevice* pd = drives->get(i);
        uint16_t state = 0;
        uint8_t progress[32] = {};
        if (pd == nullptr) continue;
        pd->getFwState(&state);
        pd->getProgress(progress);
        if (state == kOnline && (progress[0] & 0x02) && (progress[16] & 0x02)) return true;
    }
    return false;
}

// record: the patrol-read status as read with readStatus; an unreadable state is a failure, not a state.
void prCurrentState(PropertyShow& s, uint8_t readStatus, const uint8_t (&record)[16]) {
    const char* label = "PR Current State";
    if (readStatus != 0) {
        s.failureRow(label, readStatus, PropertyShow::firmwareTextOr(readStatus, "getPrState failed"));
        return;
    }
    RaidManager* rm = raidcp::modelOf(s.controller);
    ArrayList<PhysicalDevice*>* drives = nullptr;
    const int32_t listStatus = rm != nullptr ? rm->getPdList(&drives) : -1;
    const uint8_t state = record[kPrStateAt];
    std::string text;
    int32_t rowStatus = listStatus;
    if (listStatus == 0 && state >= 3 && state <= 254 && pausedOnSomeDrive(s)) {
        text = "Paused";
    } else if (state == 0) {
        text = "Stopped";
    } else if (state == 1) {
        text = "Ready";
        if (getGlobalOutputFormat() == kTextFormat) printMessage(kCurrentStateMessage, "Ready");
    } else if (state == 2) {
        char active[32];
        snprintf(active, sizeof(active), "%s %d", "Active", s.adapter->getPrNumPdComplete() & 0xFF);
        text = active;
    } else if (state == 3 || state == 4) {
        text = "Paused";
    } else if (state == 255) {
        text = "Aborted";
    } else {
        text = "Unknown";
        rowStatus = -1;
    }
    s.plainRow(label, rowStatus, text, false);
}

}  // namespace

void showPatrolRead(PropertyShow& s) {
    s.driveLegend = true;
    // The schedule record's status: the mode, delay and drive count are values only when it was read.
    uint8_t maxPd = 0;
    const uint8_t propsStatus = SwCtPrCp::statusByteOf(s.adapter->getMaxConcurrentPD(&maxPd));

    const char* label = "PR Mode";
    if (propsStatus != 0) {
        s.failureRow(label, propsStatus, PropertyShow::firmwareTextOr(propsStatus, "getPrMode failed"));
    } else {
        const int32_t mode = s.adapter->getPrMode();
        if (mode < 0 || mode > 2) {
            s.notSupportedRow(label, "getPrMode failed");
            s.valueRow(label, "");
        } else {
            static const char* const modes[] = {"Auto", "Manual", "Disable"};
            s.valueRow(label, modes[mode]);
        }
    }

    label = "PR Execution Delay";
    if (propsStatus != 0) {
        s.failureRow(label, propsStatus, PropertyShow::firmwareTextOr(propsStatus, "getPrExecDelay failed"));
    } else {
        const uint32_t delay = static_cast<uint32_t>(s.adapter->getPrExecDelay());
        s.valueRow(label, delay == 0 ? std::string("unknown") : delayText(delay));
    }

    label = "PR iterations completed";
    // The status record with its status, for the iterations and the current state.
    uint8_t record[16] = {};
    const uint8_t statusRead =
        SwCtPrCp::statusByteOf(raidcp::sendDcmd(s.controller, VX_DCMD_CTRL_PR_GET_STATUS, record));
    if (statusRead != 0)
        s.failureRow(label, statusRead, PropertyShow::firmwareTextOr(statusRead, "getPrNumIteration failed"));
    else
        s.valueRow(label, std::to_string(static_cast<uint32_t>(s.adapter->getPrNumIteration())));

    label = "PR Next Start time";
    struct tm start;
    std::memset(&start, 0, sizeof(start));
    if (s.keep(s.adapter->getPatrolReadSchedStartTime(&start)) != 0)
        s.failureRow(label, s.status, "getPatrolReadSchedStartTime failed");
    else
        s.valueRow(label, startTimeText(start));

    uint8_t ssd = 0, ssdStatus = 0;
    s.adapter->getSSDPatrolReadState(&ssd);
    std::string onSsd = "Disabled";
    if (ssd != 0) {
        s.adapter->getSSDPrStatus(&ssdStatus);
        onSsd = (ssdStatus & 0x01) ? "Enabled" : "OnlyMixed";
    }
    s.plainRow("PR on SSD", s.status, onSsd, false);

    prCurrentState(s, statusRead, record);

    label = "PR Excluded VDs";
    ArrayList<uint16_t> excluded(4);
    const uint8_t excludedStatus = SwCtPrCp::statusByteOf(s.adapter->getPRSchedExcludedLdList(&excluded));
    if (excludedStatus != 0)
        s.failureRow(label, excludedStatus, "getPRproperties failed");
    else
        s.valueRow(label, idListText(excluded));

    label = "PR MaxConcurrentPd";
    if (propsStatus != 0)
        s.failureRow(label, propsStatus, PropertyShow::firmwareTextOr(propsStatus, "getMaxConcurrentPD failed"));
    else
        s.plainRow(label, excludedStatus, std::to_string(maxPd), false);
}

void showConsistencyCheck(PropertyShow& s) {
    s.driveLegend = true;
    uint8_t mode = 255;
    if (s.keep(s.adapter->getCcSchedMode(&mode)) != 0)
        s.failureRow("CC Operation Mode", s.status, "getCcSchedMode failed");
    else
        s.valueRow("CC Operation Mode", boundedText(kCcModes, mode));

    uint32_t delay = 0xFFFFFFFFu;
    if (s.keep(s.adapter->getCcSchedExecDelay(&delay)) != 0)
        s.failureRow("CC Execution Delay", s.status, "getCcSchedExecDelay failed");
    else
        s.valueRow("CC Execution Delay", delayText(delay));

    struct tm start;
    std::memset(&start, 0, sizeof(start));
    if (s.keep(s.adapter->getCcSchedStartTime(&start)) != 0)
        s.failureRow("CC Next Starttime", s.status, "getCcSchedStartTime failed");
    else if (mode != 0)
        s.valueRow("CC Next Starttime", startTimeText(start));

    uint8_t state = 0;
    if (s.keep(s.adapter->getCcSchedState(&state)) != 0)
        s.failureRow("CC Current State", s.status, "getCcSchedState failed");
    else
        s.valueRow("CC Current State", boundedText(kCcStates, state));

    uint32_t iterations = 0;
    if (s.keep(s.adapter->getCcSchedNumIteration(&iterations)) != 0)
        s.failureRow("CC Number of iterations", s.status, "getCcSchedNumIteration failed");
    else
        s.valueRow("CC Number of iterations", std::to_string(iterations));

    const std::string doneLabel = Resource::getInstance()->getMessage(119);
    uint8_t done = 0;
    if (s.keep(s.adapter->getCcSchedNumLdDone(&done)) != 0)
        s.failureRow(doneLabel, s.status, "getCcSchedNumLdDone failed");
    else
        s.valueRow(doneLabel, std::to_string(done));

    ArrayList<uint16_t> excluded(4);
    if (s.keep(s.adapter->getCcSchedExcludedLdList(&excluded)) != 0)
        s.failureRow("CC Excluded VDs", s.status, "getCcSchedExcludedLdList failed");
    else
        s.valueRow("CC Excluded VDs", idListText(excluded));
}

}  // namespace ctrlprops
