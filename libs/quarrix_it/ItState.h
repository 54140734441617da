// The library's process-wide records: the system record with its controller slots, and the
// operations that look controllers up in it.
#pragma once

#include <pthread.h>

#include <cstddef>
#include <cstdint>

#include "quarrix_it/QuarrixIt.h"
#include "qxcore/QxBytes.h"

namespace qxit {

const uint32_t kMaxControllers = 64;
const uint32_t kFreeSlot = 255;
const uint32_t kCtrlIdTag = 0x05000000;
const uint32_t kCtrlListSize = 260;
const uint32_t kLibParamsSize = 2569;
const uint32_t kIocFactsSize = 68;
const uint8_t kProtocolIt = 2;
const uint8_t kAdapterSas3 = 7;
const uint32_t kPageLengthTypes = 31;
const uint32_t kPageLengthNumbers = 16;

struct QX_IT_CTRL_S {
    uint32_t ctrlId;
    uint32_t m_portNum;
    uint8_t protocol;
    uint32_t m_handle;
    uint8_t pciBus, pciDevice, pciFunction;
    uint8_t adapterType;
    pthread_mutex_t m_ctrlMutex;
    bool mutexReady;
    uint8_t m_portCount;
    uint64_t attachedSasAddress[24];
    uint32_t optionRomVersion[3];
    char packageVersion[12];
    uint8_t topologyChanged;
    uint8_t m_iocFactsReply[kIocFactsSize];
    uint32_t m_count;
    uint32_t m_pdRmvdCount;
    uint32_t mgmtIocNumber;
    uint32_t iocState;
    uint32_t pciDeviceId, pciRevisionId;
    uint8_t cacheIncomplete;
    // The busy status of a read the driver stayed busy for in the last rebuild of the device cache
    // (0: the cache is whole); the device list answers it.
    uint32_t cacheFailure;
    uint8_t is64BitCapable;
    uint16_t pciIds[4];
    char productName[80];
    // The PSoC's version bytes, read at most once (psocReadDone set whatever the read gave).
    uint8_t psocVersion[8];
    uint8_t psocReadDone;
    // Learned configuration-page lengths of this adapter (bytes; 0 = not asked yet), entry
    // type x 16 + number: adapters differ in phys and connectors, so their pages do too.
    uint16_t pageLengthCache[kPageLengthTypes * kPageLengthNumbers];
    // The discovery read that failed twice (a static text; null when none) and its status: the
    // controller keeps its place in the list, and nothing more is sent to it.
    const char* failedRead;
    uint32_t failedStatus;
};

struct QX_SYSTEM_S {
    pthread_mutex_t m_mutex;
    pthread_mutex_t m_CacheUpdateMutex;
    bool mutexesReady;
    uint8_t flags;
    char libPath[1024];
    uint32_t ctrlCount;
    QX_IT_CTRL_S ctrl[kMaxControllers];
    uint32_t initialised;
    uint8_t params[kLibParamsSize];
    uint32_t modeWord;
};

extern QX_SYSTEM_S gQXSystemIT;
// Exit flags and the initialising process.
extern volatile uint32_t gExitLib;
extern volatile uint32_t gQuitAEN;
extern volatile uint8_t gQXExitEnclosureMonitor;
extern uint32_t gParentPid;

// Positions of the INI values inside the parameter record.
const size_t kParamMaxDrvrBufSize = 2057;
const size_t kParamVendorId = 2059;
const size_t kParamDeviceIdCount = 2061;
const size_t kParamDeviceIds = 2065;
const size_t kParamEnclosurePolling = 2085;
const size_t kParamUploadSize = 2087;
const size_t kParamDebugDir = 9;
const size_t kParamDisableLog = 2089;

// Little-endian field access inside byte records.
using qxcore::rd16;
using qxcore::rd32;
using qxcore::rd64;
using qxcore::wr16;
using qxcore::wr32;
using qxcore::wr64;
// Big-endian, as SCSI pages carry their lengths.
inline uint16_t be16(const uint8_t* p) { return static_cast<uint16_t>((p[0] << 8) | p[1]); }

// Controller table; each takes the system mutex itself unless stated.
QX_IT_CTRL_S* GetCtrl(uint32_t ctrlId);
QX_IT_CTRL_S* GetCtrlByIndex(uint8_t index);
// 255 when not found; takes no lock.
uint8_t GetCtrlIndex(uint32_t ctrlId);
uint32_t GetCtrlCount();
// A fresh slot record: free, every "none" field set.
void ClearSlot(QX_IT_CTRL_S* slot);
// Appends a slot at index ctrlCount; false when the table is full.
bool AddCtrl(const QX_IT_CTRL_S& slot);
// Removes the most recently appended slot (the only one discovery ever removes).
void RemoveLastCtrl();
// Frees every slot (controller mutexes destroyed).
void CleanCtrls();
void CopyLibParams(uint8_t* out);
void StoreLibParams(const uint8_t* in);
// The controller list; usableOnly leaves out the controllers that failed at discovery.
void FillCtrlList(uint8_t* list, bool usableOnly = false);
uint32_t GetCtrlList(QxLibCmdParam* packet);
uint32_t ValidateInput(const QxLibCmdParam* packet);
bool IsCtrlIT(uint32_t ctrlId);

// Helpers other operations share.
inline void* packetData(const QxLibCmdParam* packet) {
    return reinterpret_cast<void*>(static_cast<uintptr_t>(packet->pData));
}

}  // namespace qxit
