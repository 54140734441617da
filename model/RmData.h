// The configuration data source of one controller: drive and VD lists, snapshots, changes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "base/ArrayList.h"
#include "model/EnclSlotId.h"

class Adapter;
class DiskGroup;
class PhysicalDevice;
class RmCfg;
class UnCfgdVdOnFreeSpOnPd;
class UnCfgdVdOnFreshPd;
class VdId;
class VirtualDisk;

// How far a restore got: what the controller had taken when the restore stopped.
enum class RestoreReach : uint8_t { Nothing, Configuration, Properties, Everything };

// Span drive lists of a new VD: the outer list and the inner lists belong to the caller.
typedef ArrayList<ArrayList<PhysicalDevice*>*> SpanPdLists;

// Statuses: 0 success, else a failure. Drive elements stay the source's own: an initialize makes
// new ones, and those it replaced live as long as the source, since callers and the snapshots
// kept may still name them. Lists, snapshots, adapters and VD elements it hands out are new and
// the caller's. Raw buffers are the firmware's records, sized by the operation.
class RmData {
public:
    RmData() {}
    RmData(const RmData&) = delete;
    RmData& operator=(const RmData&) = delete;

    virtual PhysicalDevice* getPd(EnclSlotId* address) = 0;
    virtual PhysicalDevice* getPd(uint16_t deviceId) = 0;
    virtual int32_t getPdCount(uint16_t* out) = 0;
    virtual int32_t getLockedForeignPDCount(uint16_t* out) = 0;
    virtual int32_t getEKMLockedFrgPDCnt(uint16_t* out) = 0;
    virtual int32_t getVd(VdId* id, VirtualDisk** out) = 0;
    // Refuses with -1 unless flag is 1.
    virtual int32_t getVd(VdId* id, VirtualDisk** inOut, uint32_t flag) = 0;
    virtual int32_t getVdCount(uint8_t* out) = 0;
    virtual int32_t SpinUpPds(SpanPdLists* spans, uint32_t* outFirst, uint32_t* outSecond) = 0;
    // Drops the source's caches and drives and reads the drive list again.
    virtual int32_t initialize() = 0;
    virtual int32_t clearConfiguration(uint8_t option) = 0;
    virtual int32_t saveConfiguration(const std::string& fileName) = 0;
    virtual int32_t restoreConfiguration(const std::string& fileName, RestoreReach* reach) = 0;
    virtual int32_t createAdapter(Adapter** out) = 0;
    virtual int32_t getPdList(ArrayList<PhysicalDevice*>** out) = 0;
    // The drives of getPdList are new elements, owned with the list by the caller (else they stay
    // the source's own).
    virtual bool pdListDrivesAreNew() const { return false; }
    virtual int32_t getUncfgPdList(ArrayList<PhysicalDevice*>** out) = 0;
    virtual int32_t getRmCfg(RmCfg** out) = 0;
    virtual int32_t deleteVd(VdId* id, uint8_t first, uint8_t second, uint8_t third) = 0;
    virtual int32_t addVd(void* request) = 0;
    virtual int32_t CreateSvd(VirtualDisk* vd, SpanPdLists* spans, void* options) = 0;
    virtual int32_t getEmptyVd(VirtualDisk** out, uint8_t raidLevel, uint8_t first, uint8_t second, uint8_t third,
                               uint8_t fourth) = 0;
    // The number of foreign configurations, -1 on failure; the firmware status in status.
    virtual int32_t getFrnCfgCount(uint8_t* status) = 0;
    // Index 255: every foreign configuration at once.
    virtual int32_t getFrnRmCfg(RmCfg** out, uint8_t index, uint8_t flag) = 0;
    virtual int32_t importFrnCfg(uint8_t index) = 0;
    virtual int32_t clearFrnCfg(uint8_t index) = 0;
    virtual int32_t getOrphanPdList(ArrayList<PhysicalDevice*>** out) = 0;
    virtual int32_t isNewVdOnFreshPdAllowed(uint8_t* out) = 0;
    virtual int32_t isNewVdOnFreeSpaceAllowed(DiskGroup* group, uint8_t* out) = 0;
    virtual int32_t commitConfig(UnCfgdVdOnFreshPd* request) = 0;
    virtual int32_t commitConfig(UnCfgdVdOnFreeSpOnPd* request) = 0;
    virtual int32_t getSystemPdList(ArrayList<PhysicalDevice*>** out) = 0;
    // For a controller whose JBOD list cannot be had: the drives outside the arrays whose own
    // record gives the JBOD state.
    virtual int32_t getRecordedJbodList(ArrayList<PhysicalDevice*>** out) {
        *out = new ArrayList<PhysicalDevice*>(4);
        return 0;
    }
    // The drives the lists left out since the last initialize because their record answered busy
    // twice, by the address the drive list gives them.
    virtual std::vector<EnclSlotId> getUnreadPds() const { return {}; }
    virtual int32_t snapshotQuery(uint32_t mailboxWord, void* buffer, uint32_t size) = 0;
    virtual int32_t getSnapshotInfo(uint8_t selector, void* out) = 0;
    virtual int32_t getViewInfo(uint8_t selector, void* buffer) = 0;
    virtual int32_t getViewList(void* out) = 0;
    virtual int32_t getPinnedTargetIdsList(void* out) = 0;
    virtual ~RmData() {}
    virtual int32_t isTargetIdInUse(uint8_t first, uint8_t second) = 0;
    virtual int32_t sortVdList(ArrayList<VirtualDisk*>* list) = 0;
    virtual int32_t createRmCfgFromData(void* cfgData, RmCfg** out) = 0;
    // Appends the drives of the VD with that target id to the caller's list.
    virtual int32_t getPdListInLd(ArrayList<PhysicalDevice*>* list, uint8_t targetId) = 0;
    // The same drives in a list the source keeps until its next refresh; kPdListNotKept when it
    // keeps none. Zero with no list: the target id has no drive entries.
    static const int32_t kPdListNotKept = -2;
    virtual int32_t getKeptPdListInLd(const ArrayList<PhysicalDevice*>** list, uint8_t targetId) {
        (void)list;
        (void)targetId;
        return kPdListNotKept;
    }
    virtual int32_t getEnclPDInfo(uint16_t enclId, void* buffer) = 0;
    virtual int32_t getEnclListInfo(void* buffer) = 0;
    virtual int32_t createAutoConfig(void* plan, uint8_t first, uint8_t second, uint8_t third) = 0;
    virtual int32_t commitAutoConfig(void* buffer) = 0;
    // 0 with the health code (0 optimal, 1 needs attention, 2 safe mode, 3 certificate mode, 15
    // failed), or the status of the read it could not be worked out from.
    virtual int32_t getControllerStatus(uint8_t* code) = 0;
    virtual int32_t getTVVdCount(uint8_t* out) = 0;
    virtual int32_t getTiervaneState(uint8_t* out) = 0;
    virtual int32_t getSscdTargetIdsList(void* out, uint8_t selector) = 0;
    virtual int32_t setSscdTargetIdsList(uint8_t first, uint8_t second) = 0;
    virtual int32_t getSSDCachingStatus(uint8_t selector, uint8_t* out) = 0;
    // The first failing VD scan's status; else 0, *found 1 when a VD holds a user partition.
    virtual int32_t isAnyVDhasOS(uint8_t* found) = 0;
    virtual int32_t isVdOptimal(uint8_t* out) = 0;
    virtual int32_t isPdOptimal() = 0;
    virtual int32_t getNonOptVdCount(uint16_t* out) = 0;
    virtual int32_t isDriveMissing(uint16_t deviceId, uint8_t flag) = 0;
    virtual int32_t getVxCfgData(void** out) = 0;
    virtual int32_t getVxExtEnclList(void* out) = 0;
    virtual int32_t getVxLDVFMapAffiliationList(void* out, uint8_t selector) = 0;
    virtual int32_t setVxLDVFMapAffiliationList(void* buffer) = 0;
    virtual int32_t getLdVfMap(void* buffer, uint8_t selector) = 0;
    virtual int32_t setLdVfMap(void* buffer, uint8_t selector, uint16_t value) = 0;
};
