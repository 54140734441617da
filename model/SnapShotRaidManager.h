// The controller model: a cached snapshot of adapter, drive lists and configuration.
#pragma once

#include <unordered_map>
#include <vector>

#include "base/Retired.h"
#include "model/DriveMixMatrix.h"
#include "model/PdIndex.h"
#include "model/RaidManager.h"

// Owns the adapter, the RmCfg and its three drive lists (the lists only: the drives
// belong to the data source). refresh deletes every element handed out before it, drives
// excepted until the source's initialize.
class SnapShotRaidManager : public RaidManager {
public:
    SnapShotRaidManager(RmData* source, Controller* controller) : RaidManager(source, controller) {}
    ~SnapShotRaidManager() override;

    const DriveMixMatrix& getDriveMixMatrix() const { return mixMatrix; }
    // The class of a drive for the drive-mix matrix; a failed read counts as SSD, not SAS.
    static uint8_t driveClass(PhysicalDevice* pd);

    PhysicalDevice* getPd(EnclSlotId* address) override;
    PhysicalDevice* getPd(uint16_t deviceId) override;
    int32_t refresh() override;
    int32_t getRmCfg(RmCfg** out) override;
    int32_t getAdapter(Adapter** out) override;
    int32_t getDiskGroupList(ArrayList<DiskGroup*>** out) override;
    int32_t getVd(VdId* id, VirtualDisk** out) override;
    int32_t deleteVd(VdId* id, uint8_t first, uint8_t second, uint8_t third) override;
    int32_t getVdCount(uint8_t* out) override { return getSource()->getVdCount(out); }
    int32_t getVdList(ArrayList<VirtualDisk*>** out) override;
    int32_t getArrayList(ArrayList<Array*>** out) override;
    int32_t getSpareList(ArrayList<Spare*>** out) override;
    int32_t getPdList(ArrayList<PhysicalDevice*>** out) override;
    int32_t getUncfgPdList(ArrayList<PhysicalDevice*>** out) override;
    int32_t getSystemPdList(ArrayList<PhysicalDevice*>** out) override;
    int32_t getConfigurablePdList(ArrayList<PhysicalDevice*>** out, uint8_t sataOnly) override;
    int32_t getPdListUncached(ArrayList<PhysicalDevice*>** out) override { return getSource()->getPdList(out); }
    std::vector<EnclSlotId> getUnreadPds() override { return getSource()->getUnreadPds(); }
    bool listsJbods() const override { return jbodsListed; }
    int32_t getPdCount(uint16_t* out) override { return getSource()->getPdCount(out); }
    int32_t canPdReplacePd(PhysicalDevice* first, PhysicalDevice* second, uint8_t* out) override;
    int32_t SpinUpPds(SpanPdLists* spans, uint32_t* a, uint32_t* b) override {
        return getSource()->SpinUpPds(spans, a, b);
    }
    int32_t clearConfiguration(uint8_t option) override { return getSource()->clearConfiguration(option); }
    int32_t saveConfiguration(const std::string& name) override { return getSource()->saveConfiguration(name); }
    int32_t restoreConfiguration(const std::string& name, RestoreReach* reach) override {
        return getSource()->restoreConfiguration(name, reach);
    }
    int32_t addVd(void* request) override { return getSource()->addVd(request); }
    int32_t CreateSvd(VirtualDisk* vd, SpanPdLists* spans, void* options) override {
        return getSource()->CreateSvd(vd, spans, options);
    }
    int32_t getEmptyVd(VirtualDisk** out, uint8_t level, uint8_t a, uint8_t b, uint8_t c, uint8_t d) override {
        return getSource()->getEmptyVd(out, level, a, b, c, d);
    }
    int32_t getFrnCfgCount(uint8_t* status) override;
    int32_t getFrnRmCfg(RmCfg** out, uint8_t index, uint8_t flag) override;
    int32_t importFrnCfg(uint8_t index) override;
    int32_t clearFrnCfg(uint8_t index) override;
    int32_t getOrphanPdList(ArrayList<PhysicalDevice*>** out) override { return getSource()->getOrphanPdList(out); }
    int32_t isNewVdOnFreshPdAllowed(uint8_t* out, uint8_t* piFlag) override;
    int32_t isNewVdOnFreeSpaceAllowed(DiskGroup* group, uint8_t* out) override;
    int32_t commitConfig(UnCfgdVdOnFreshPd* request) override { return getSource()->commitConfig(request); }
    int32_t commitConfig(UnCfgdVdOnFreeSpOnPd* request) override { return getSource()->commitConfig(request); }
    int32_t isPdConfigurable(PhysicalDevice* pd, uint8_t* out) override;
    int32_t isPdValidForDedicatedHsp(PhysicalDevice* pd, Array* array, uint8_t* out) override;
    int32_t isSpareValidForArray(Spare* spare, Array* array, uint8_t* out) override;
    int32_t isDriveMixAllowed(PhysicalDevice* a, PhysicalDevice* b) override;
    int32_t isPdCompatibleWithPdList(PhysicalDevice* pd, ArrayList<PhysicalDevice*>* list) override;
    int32_t getLockedForeignPDCount(uint16_t* out) override { return getSource()->getLockedForeignPDCount(out); }
    int32_t getEKMLockedFrgPDCnt(uint16_t* out) override { return getSource()->getEKMLockedFrgPDCnt(out); }
    int32_t getDiskGroupOfSpans(SpanPdLists* spans, DiskGroup** out, uint8_t spansMayDiffer) override;
    int32_t getLastError() override;
    int32_t snapshotQuery(uint32_t word, void* buffer, uint32_t size) override {
        return getSource()->snapshotQuery(word, buffer, size);
    }
    int32_t getSnapshotInfo(uint8_t s, void* out) override { return getSource()->getSnapshotInfo(s, out); }
    int32_t getViewInfo(uint8_t s, void* buffer) override { return getSource()->getViewInfo(s, buffer); }
    int32_t getViewList(void* out) override { return getSource()->getViewList(out); }
    int32_t getPinnedTargetIdsList(void* out) override { return getSource()->getPinnedTargetIdsList(out); }
    int32_t isTargetIdInUse(uint8_t a, uint8_t b) override { return getSource()->isTargetIdInUse(a, b); }
    int32_t sortVdList(ArrayList<VirtualDisk*>* list) override { return getSource()->sortVdList(list); }
    int32_t createRmCfgFromData(void* cfgData) override;
    int32_t getPdListInLd(ArrayList<PhysicalDevice*>* list, uint8_t targetId) override {
        return getSource()->getPdListInLd(list, targetId);
    }
    int32_t getKeptPdListInLd(const ArrayList<PhysicalDevice*>** list, uint8_t targetId) override {
        return getSource()->getKeptPdListInLd(list, targetId);
    }
    int32_t getEnclPDInfo(uint16_t id, void* buffer) override { return getSource()->getEnclPDInfo(id, buffer); }
    int32_t getEnclListInfo(void* buffer) override { return getSource()->getEnclListInfo(buffer); }
    int32_t createAutoConfig(void* plan, uint8_t a, uint8_t b, uint8_t c) override {
        return getSource()->createAutoConfig(plan, a, b, c);
    }
    int32_t commitAutoConfig(void* buffer) override { return getSource()->commitAutoConfig(buffer); }
    int32_t getControllerStatus(uint8_t* code) override { return getSource()->getControllerStatus(code); }
    int32_t getTVVdCount(uint8_t* out) override { return getSource()->getTVVdCount(out); }
    int32_t getTiervaneState(uint8_t* out) override { return getSource()->getTiervaneState(out); }
    int32_t getSscdTargetIdsList(void* out, uint8_t s) override { return getSource()->getSscdTargetIdsList(out, s); }
    int32_t setSscdTargetIdsList(uint8_t a, uint8_t b) override { return getSource()->setSscdTargetIdsList(a, b); }
    int32_t getSSDCachingStatus(uint8_t s, uint8_t* out) override { return getSource()->getSSDCachingStatus(s, out); }
    int32_t isAnyVDhasOS(uint8_t* found) override { return getSource()->isAnyVDhasOS(found); }
    int32_t isVdOptimal(uint8_t* out) override { return getSource()->isVdOptimal(out); }
    int32_t isPdOptimal() override { return getSource()->isPdOptimal(); }
    int32_t getNonOptVdCount(uint16_t* out) override { return getSource()->getNonOptVdCount(out); }
    int32_t isDriveMissing(uint16_t id, uint8_t flag) override { return getSource()->isDriveMissing(id, flag); }
    int32_t getVxCfgData(void** out) override { return getSource()->getVxCfgData(out); }
    int32_t getVxExtEnclList(void* out) override { return getSource()->getVxExtEnclList(out); }
    int32_t getVxLDVFMapAffiliationList(void* out, uint8_t s) override {
        return getSource()->getVxLDVFMapAffiliationList(out, s);
    }
    int32_t setVxLDVFMapAffiliationList(void* buffer) override {
        return getSource()->setVxLDVFMapAffiliationList(buffer);
    }
    int32_t getLdVfMap(void* buffer, uint8_t s) override { return getSource()->getLdVfMap(buffer, s); }
    int32_t setLdVfMap(void* buffer, uint8_t s, uint16_t v) override { return getSource()->setLdVfMap(buffer, s, v); }

private:
    int32_t rebuild();
    int32_t readLists();
    int32_t readJbodList();
    int32_t readSystemPds(ArrayList<PhysicalDevice*>** listed, ArrayList<PhysicalDevice*>** recorded, bool* fromList);
    // Drives the lists left out because their records answered busy.
    bool unreadRecords() const;
    void dropSnapshot();
    void appendPresentMembers(Array* array);
    template <typename T>
    int32_t fillOnce(T*& field, int32_t (RmData::*read)(T**), T** out);
    // ownsDrives: the source's list holds drives of its own making (getPdList), which the model
    // then keeps with the list.
    int32_t cachedOr(RmCfg* cfg, ArrayList<PhysicalDevice*>* cached,
                     int32_t (RmData::*read)(ArrayList<PhysicalDevice*>**), bool ownsDrives,
                     ArrayList<PhysicalDevice*>** out);
    int32_t readVdLimit(uint8_t* out);
    // 0 when the adapter can give the foreign configuration at that index.
    int32_t checkForeignIndex(uint8_t index);
    // A redundant array, a compatible drive at least as large as the array.
    int32_t fitsAsSpare(PhysicalDevice* pd, Array* array, bool mustBeConfigurable, uint8_t* out);
    int32_t compareFreeExtents(Array* first, Array* second);
    int32_t checkGroupAgainstSpans(DiskGroup* group, SpanPdLists* spans);
    // The snapshot's VD with the target id, as a walk of its VD list finds it.
    VirtualDisk* findVd(uint16_t targetId);

    DriveMixMatrix mixMatrix;
    Adapter* adapter = nullptr;
    ArrayList<PhysicalDevice*>* allPds = nullptr;
    RmCfg* rmCfg = nullptr;
    ArrayList<PhysicalDevice*>* uncfgPds = nullptr;
    ArrayList<PhysicalDevice*>* systemPds = nullptr;
    // The JBODs by their own records where the JBOD list could not be had (jbodsListed false).
    ArrayList<PhysicalDevice*>* recordedJbods = nullptr;
    bool jbodsListed = true;
    int32_t frnCfgCount = -1;
    // Lists the source made for callers while the model had no snapshot. Callers never delete
    // the model's lists, so the model keeps these as long as it lives: a caller walking one may
    // refresh the model on the way (a drive's drive-group look-up does).
    struct HeldList {
        ArrayList<PhysicalDevice*>* list;
        bool ownsDrives;
    };
    std::vector<HeldList> heldLists;
    // What refreshes replaced (see dropSnapshot).
    Retired retired;
    // Set by a refresh that built adapter, drive lists and configuration: the controller's
    // change count it found then.
    bool snapshotWhole = false;
    uint32_t snapshotChanges = 0;
    // The status of the last refresh when it failed before its lists were whole, else 0.
    int32_t listsFailure = 0;
    // Look-ups over the snapshot, dropped with it.
    PdIndex pdIndex;  // over allPds
    std::unordered_map<uint16_t, VirtualDisk*> vdIndex;
    const ArrayList<VirtualDisk*>* vdIndexed = nullptr;
    uint16_t vdIndexedCount = 0;
};
