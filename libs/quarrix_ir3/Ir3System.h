// The IR3 library's process-wide state: the system object with its 64 controller records, the
// library parameter record, the controller list, and the library's mutexes.
#pragma once

#include <pthread.h>

#include <cstddef>
#include <cstdint>

#include "libs/quarrix_ir3/Ir3Status.h"
#include "qxcore/QxMutex.h"

namespace qxir3 {

const uint32_t QX_MAX_CONTROLLERS = 64;
const uint32_t kFreeSlot = 255;
const uint32_t kLibraryTag = 0x04000000;
const uint32_t kCtrlListSize = 260;
const uint32_t kLibParamsSize = 2569;
const uint32_t kLibVersionSize = 15;
const uint32_t kIocFactsSize = 68;
const uint32_t kMaxPhys = 24;
const uint8_t kModeIt = 2;
const uint8_t kModeIr = 3;
const uint8_t kAdapterIr3 = 6;

struct QX_CTRL_S {
    uint32_t ctrlId;
    uint32_t portNum;
    uint8_t mode;
    uint32_t iocNumber;
    uint8_t pciBus, pciDevice, pciFunction;
    uint8_t adapterType;
    pthread_mutex_t ctrlMutex;
    bool mutexReady;
    uint8_t phyCount;
    uint64_t phySasAddress[kMaxPhys];
    uint32_t biosVersion[3];
    char packageVersion[96];
    char productName[80];
    uint8_t m_iocFactsReply[kIocFactsSize];
    uint32_t raidCapabilities;
    uint8_t maxVolumes;
    uint8_t maxPhysDisks;
    uint32_t driverIocNumber;
    uint32_t iocState;
    // IOC page 6 as discovery found it: 0, or the status of its failed read, which every later
    // reader gets, so that the controller keeps the mode discovery gave it.
    uint32_t ioc6Status;
    // The discovery read that failed twice (a static text; null when none) and its status: the
    // controller keeps its place in the list, and nothing more is sent to it.
    const char* failedRead;
    uint32_t failedStatus;
};

struct CQXSystem {
    pthread_mutex_t mutex;
    pthread_mutex_t m_CacheUpdateMutex;
    bool mutexReady;
    bool cacheMutexReady;
    uint32_t osFlags;
    // Learned page lengths, one table per controller slot: adapters differ (their phy counts).
    uint16_t pageLengthCache[QX_MAX_CONTROLLERS][24][16];
    uint8_t scsiCommandRetryCount;
    uint8_t simulation;
    char libPath[1024];
    uint32_t count;
    QX_CTRL_S ctrl[QX_MAX_CONTROLLERS];
    uint32_t initialised;
    uint8_t params[kLibParamsSize];
};

extern CQXSystem gQXSystemIR;
// Searched after gQXSystemIR by the input check; nothing ever adds a controller to it.
extern CQXSystem gQXSystemVirtIR;
extern uint8_t gExitLib;
extern volatile uint32_t gQuitAEN;
extern volatile uint8_t gQXExitEnclosureMonitor;
extern uint32_t gParentPid;

// Builds a system object's empty state.
void ConstructSystem(CQXSystem* system);
// Builds both system objects on the library's first packet; later calls do nothing.
void ConstructSystems();

// Library mutexes; statuses QX_ERR_MUTEX_*.
uint32_t QXInitMutex(pthread_mutex_t* mutex);
using qxcore::QXAcquireMutex;
using qxcore::QXDestroyMutex;
using qxcore::QXReleaseMutex;

// Controller table; each takes the system mutex for the search only.
QX_CTRL_S* GetCtrl(uint32_t ctrlId);
QX_CTRL_S* GetCtrlIn(CQXSystem* system, uint32_t ctrlId);
QX_CTRL_S* GetCtrlByIndex(uint32_t index);
uint32_t GetCtrlCount();
// Copies the record into slot "count"; false when the table is full.
bool AddCtrl(const QX_CTRL_S& record);
// Clears the controller's slot and decrements the count.
void RemoveCtrl(uint32_t ctrlId);
// A free slot: controller id 255, mode 2, everything else zero.
void ClearCtrl(QX_CTRL_S* ctrl);
// The controller's slot number (bits 0-15 of its id), or -1 when it is not in the table.
int SlotOf(uint32_t ctrlId);

// The controller list; usableOnly leaves out the controllers that failed at discovery.
void FillCtrlList(uint8_t* list, bool usableOnly = false);
bool IsCtrlIT(uint32_t ctrlId);

}  // namespace qxir3
