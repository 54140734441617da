// The model of one RAID-family controller, and the process-wide registry of models.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "model/RmData.h"

class Array;
class Controller;
class Spare;

// Statuses: 0 success. Lists and elements handed out belong to the model (or its
// snapshot) unless an operation says "new". Owns its data source.
class RaidManager {
public:
    enum : uint8_t { kRegistrySlots = 32 };

    RaidManager(RmData* source, Controller* controller) : controller(controller), source(source) {}
    virtual ~RaidManager() { delete source; }
    RaidManager(const RaidManager&) = delete;
    RaidManager& operator=(const RaidManager&) = delete;

    // The controller's model, made on first request; null when no data source answers or
    // the registry is full.
    static RaidManager* getInstance(Controller* controller);
    // Deletes every model; the factories stay wired.
    static void releaseAll();

    Controller* getController() const { return controller; }
    // With true, the next refresh keeps the snapshot the last one built when nothing but plain
    // reads went to the controller since: the controller check's refresh serves the processor's
    // first one. That refresh, or false, withdraws it.
    void keepSnapshotForNextRefresh(bool keep) { keepNextRefresh = keep; }

    // What the drives' look-up of their place in the configuration learnt from walking the
    // snapshot's lists; it points into them, so the model drops it with the snapshot.
    class PlaceWalkMemo {
    public:
        virtual ~PlaceWalkMemo() = default;
    };
    PlaceWalkMemo* getPlaceWalkMemo() const { return placeWalkMemo.get(); }
    void setPlaceWalkMemo(std::unique_ptr<PlaceWalkMemo> memo) { placeWalkMemo = std::move(memo); }

    virtual PhysicalDevice* getPd(EnclSlotId* address) = 0;
    virtual PhysicalDevice* getPd(uint16_t deviceId) = 0;
    virtual int32_t refresh() = 0;
    virtual int32_t getRmCfg(RmCfg** out) = 0;
    virtual int32_t getAdapter(Adapter** out) = 0;
    virtual int32_t getDiskGroupList(ArrayList<DiskGroup*>** out) = 0;
    virtual int32_t getVd(VdId* id, VirtualDisk** out) = 0;
    virtual int32_t deleteVd(VdId* id, uint8_t first, uint8_t second, uint8_t third) = 0;
    virtual int32_t getVdCount(uint8_t* out) = 0;
    virtual int32_t getVdList(ArrayList<VirtualDisk*>** out) = 0;
    virtual int32_t getArrayList(ArrayList<Array*>** out) = 0;
    virtual int32_t getSpareList(ArrayList<Spare*>** out) = 0;
    virtual int32_t getPdList(ArrayList<PhysicalDevice*>** out) = 0;
    virtual int32_t getUncfgPdList(ArrayList<PhysicalDevice*>** out) = 0;
    virtual int32_t getSystemPdList(ArrayList<PhysicalDevice*>** out) = 0;
    // New list; the caller deletes the list, not the drives.
    virtual int32_t getConfigurablePdList(ArrayList<PhysicalDevice*>** out, uint8_t sataOnly) = 0;
    virtual int32_t getPdListUncached(ArrayList<PhysicalDevice*>** out) = 0;
    // The drives the lists left out because their records answered busy twice (getPdList then
    // answers busy with the drives read), by the address the drive list gives them.
    virtual std::vector<EnclSlotId> getUnreadPds() { return {}; }
    // False when the lists were built without the JBOD list: no JBOD is listed.
    virtual bool listsJbods() const { return true; }
    virtual int32_t getPdCount(uint16_t* out) = 0;
    virtual int32_t canPdReplacePd(PhysicalDevice* first, PhysicalDevice* second, uint8_t* out) = 0;
    virtual int32_t SpinUpPds(SpanPdLists* spans, uint32_t* outFirst, uint32_t* outSecond) = 0;
    virtual int32_t clearConfiguration(uint8_t option) = 0;
    virtual int32_t saveConfiguration(const std::string& fileName) = 0;
    virtual int32_t restoreConfiguration(const std::string& fileName, RestoreReach* reach) = 0;
    virtual int32_t addVd(void* request) = 0;
    virtual int32_t CreateSvd(VirtualDisk* vd, SpanPdLists* spans, void* options) = 0;
    virtual int32_t getEmptyVd(VirtualDisk** out, uint8_t raidLevel, uint8_t first, uint8_t second, uint8_t third,
                               uint8_t fourth) = 0;
    virtual int32_t getFrnCfgCount(uint8_t* status) = 0;
    virtual int32_t getFrnRmCfg(RmCfg** out, uint8_t index, uint8_t flag) = 0;
    virtual int32_t importFrnCfg(uint8_t index) = 0;
    virtual int32_t clearFrnCfg(uint8_t index) = 0;
    virtual int32_t getOrphanPdList(ArrayList<PhysicalDevice*>** out) = 0;
    virtual int32_t isNewVdOnFreshPdAllowed(uint8_t* out, uint8_t* piFlag) = 0;
    virtual int32_t isNewVdOnFreeSpaceAllowed(DiskGroup* group, uint8_t* out) = 0;
    virtual int32_t commitConfig(UnCfgdVdOnFreshPd* request) = 0;
    virtual int32_t commitConfig(UnCfgdVdOnFreeSpOnPd* request) = 0;
    virtual int32_t isPdConfigurable(PhysicalDevice* pd, uint8_t* out) = 0;
    virtual int32_t isPdValidForDedicatedHsp(PhysicalDevice* pd, Array* array, uint8_t* out) = 0;
    virtual int32_t isSpareValidForArray(Spare* spare, Array* array, uint8_t* out) = 0;
    virtual int32_t isDriveMixAllowed(PhysicalDevice* a, PhysicalDevice* b) = 0;
    virtual int32_t isPdCompatibleWithPdList(PhysicalDevice* pd, ArrayList<PhysicalDevice*>* list) = 0;
    virtual int32_t getLockedForeignPDCount(uint16_t* out) = 0;
    virtual int32_t getEKMLockedFrgPDCnt(uint16_t* out) = 0;
    virtual int32_t getDiskGroupOfSpans(SpanPdLists* spans, DiskGroup** out, uint8_t spansMayDiffer) = 0;
    virtual int32_t getLastError() = 0;
    virtual int32_t snapshotQuery(uint32_t mailboxWord, void* buffer, uint32_t size) = 0;
    virtual int32_t getSnapshotInfo(uint8_t selector, void* out) = 0;
    virtual int32_t getViewInfo(uint8_t selector, void* buffer) = 0;
    virtual int32_t getViewList(void* out) = 0;
    virtual int32_t getPinnedTargetIdsList(void* out) = 0;
    virtual int32_t isTargetIdInUse(uint8_t first, uint8_t second) = 0;
    virtual int32_t sortVdList(ArrayList<VirtualDisk*>* list) = 0;
    virtual int32_t createRmCfgFromData(void* cfgData) = 0;
    virtual int32_t getPdListInLd(ArrayList<PhysicalDevice*>* list, uint8_t targetId) = 0;
    // The drives of the VD with that target id in a list kept until the next refresh;
    // kPdListNotKept when none is kept (see RmData).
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

protected:
    RmData* getSource() const { return source; }
    // Whether the refresh at hand may keep the snapshot; asking withdraws the request.
    bool takeKeepRequest() {
        bool keep = keepNextRefresh;
        keepNextRefresh = false;
        return keep;
    }
    void dropPlaceWalkMemo() { placeWalkMemo.reset(); }

private:
    Controller* controller;  // not owned
    RmData* source;          // owned
    bool keepNextRefresh = false;
    std::unique_ptr<PlaceWalkMemo> placeWalkMemo;
};
