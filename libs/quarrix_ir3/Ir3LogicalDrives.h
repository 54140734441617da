// Logical drives of an IR3 adapter: its integrated-RAID volumes read from the RAID pages and
// answered in the firmware interface's LD records (list, information, properties, progress,
// allowed operations, members), with the target-id conversions and the RAID page readers.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <vector>

#include "firmware/QxLibCmd.h"
#include "libs/quarrix_ir3/Ir3Pages.h"

namespace qxir3 {

enum : uint32_t {
    QX_ERR_PD_NOT_IN_LD = 0x8108,
    QX_ERR_INVALID_RAID_LEVEL = 0x821E,
    QX_ERR_INVALID_DEVICE_STATE = 0x8232,
};

const uint32_t kLdListSize = 4104;
const uint32_t kLdInfoSize = 384;
const uint32_t kLdPropSize = 32;
const uint32_t kLdProgressSize = 36;
const uint32_t kAllLdOpsSize = 2052;
const uint32_t kPdInLdSize = 516;
const uint32_t kArraysOfPdSize = 260;
const uint32_t kMaxLds = 256;
const uint32_t kVolPage0Size = 44;
const uint32_t kPhysDiskPage0Size = 120;

// A zeroed heap page buffer that frees whatever the page readers hand back.
class RaidPage {
public:
    explicit RaidPage(uint32_t size) : bytes(static_cast<uint8_t*>(std::calloc(1, size))) {}
    ~RaidPage() { std::free(bytes); }
    RaidPage(const RaidPage&) = delete;
    RaidPage& operator=(const RaidPage&) = delete;
    bool ok() const { return bytes != nullptr; }
    uint8_t* get() const { return bytes; }
    uint8_t** slot() { return &bytes; }

private:
    uint8_t* bytes;
};

// Volume target id = MaxDevHandle - volume handle. Both fail with 0x800A for an unknown
// controller and 0x8019 when the pair leaves the range an 8-bit target id can name.
uint32_t LdTargetIdToHandle(uint32_t ctrlId, uint32_t targetId, uint16_t* handle);
uint32_t VolumeHandleToLdTargetId(uint32_t ctrlId, uint16_t handle, uint8_t* targetId);

// Page readers; 0x8111 on a controller in IT mode.
uint32_t ReadVolumePage0(uint32_t ctrlId, uint16_t handle, uint8_t** buffer);
// Page 0 of the volume after `previous` in handle order (0xFFFF asks for the first).
uint32_t GetNextVolumePage0(uint32_t ctrlId, uint16_t previous, uint8_t** buffer);
uint32_t GetActiveRaidVolumePage0(uint32_t ctrlId, uint16_t handle, uint8_t** buffer);
uint32_t GetInactiveVolumePage0(uint32_t ctrlId, uint16_t handle, uint8_t** buffer);
uint32_t GetVolumePage1(uint32_t ctrlId, uint8_t targetId, uint8_t** buffer);
uint32_t ReadPhysDiskPage0(uint32_t ctrlId, uint8_t physDiskNum, uint8_t** buffer);
uint32_t GetPhysDiskPage1(uint32_t ctrlId, uint8_t physDiskNum, uint8_t** buffer);

// A RAID action on a volume (handle) or a physical disk (number) with its action data word and no
// data; the completed request lands in *record when given.
uint32_t SendRaidAction(uint32_t ctrlId, uint8_t action, uint16_t handle, uint8_t physDiskNum, uint32_t word,
                        QX_RAID_ACTION_S* record = nullptr);

// An element of a RAID configuration page: type 0 volume, 2 hot spare.
struct RaidElement {
    uint8_t type;
    uint16_t volDevHandle;
    uint8_t physDiskNum;
    uint16_t physDiskDevHandle;
};
// The elements of the active configuration page in order; *volumes gets its volume count.
uint32_t ActiveConfigElements(uint32_t ctrlId, std::vector<RaidElement>* elements, uint8_t* volumes = nullptr);

// The volume handles of the active configuration, in element order; *count of them.
uint32_t ActiveVolumeHandles(uint32_t ctrlId, uint16_t* handles, uint32_t room, uint32_t* count);

uint64_t GetVolumeBlockCount(const uint8_t* page0);
uint8_t VolumeStateToLdState(uint8_t volumeState);

uint32_t GetLDListFunc(uint32_t ctrlId, uint8_t* list);
uint32_t GetLDInfoFunc(uint32_t ctrlId, uint8_t* info, const uint8_t* page0, uint16_t driveIndex);
uint32_t FillLdProgressInfo(uint32_t ctrlId, uint8_t targetId, uint8_t* progress);
uint32_t GetLDAllowedOperation(uint32_t ctrlId, uint8_t targetId, uint8_t* word, uint32_t size, const uint8_t* list);
bool IsCcAllowed(uint32_t ctrlId, const uint8_t* page0);
uint32_t IsLdRebuildActive(uint32_t ctrlId, uint8_t targetId, uint8_t* out);
uint32_t IsPdOutOfSync(uint32_t ctrlId, uint8_t ldTargetId, uint16_t pdTargetId, uint8_t* out);
uint32_t GetPDInLDFunc(uint32_t ctrlId, uint8_t targetId, uint8_t* record);
uint32_t GetLDofPD(uint32_t ctrlId, uint16_t deviceId, uint8_t* record);

// Handlers of the library commands.
uint32_t GetLDList(QxLibCmdParam* packet);
uint32_t GetAllLDsAllowedOperation(QxLibCmdParam* packet);
uint32_t GetLDInfo(QxLibCmdParam* packet);
uint32_t GetLDProperties(QxLibCmdParam* packet);
uint32_t SetLDPropFunc(QxLibCmdParam* packet);
uint32_t GetLdProgress(QxLibCmdParam* packet);
uint32_t GetPDInLD(QxLibCmdParam* packet);
uint32_t GetLdAllowedOps(QxLibCmdParam* packet);
uint32_t GetArraysOfPd(QxLibCmdParam* packet);
uint32_t GetPDAllowedOperation(QxLibCmdParam* packet);

}  // namespace qxir3
