// The configuration source of one RAID-family controller: drive elements, the configuration
// snapshot, new-VD records and their commit, and the controller-wide queries.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "base/Retired.h"
#include "firmware/ConfigData.h"
#include "mfi/MfiData.h"
#include "model/PdIndex.h"
#include "model/RmData.h"

class Adapter;
class Array;
class ArrayIdMfi;
class DiskGroupId;
class PdIdMfi;
class Span;
class Spare;
class UnConfiguredVd;
class VdIdMfi;
class Controller;

// Statuses: 0, a firmware status unchanged, -1 (refused argument, missing element or record),
// -2 (changed, but the exposure update failed), 3 (a listed drive without an element), 26 (no
// target id left below the controller's maximum). Drive elements are the source's own
// (pdListPtr_), kept until it goes; lists, snapshots and VD elements handed out are the
// caller's. Snapshot data objects point into the MfiData's configuration record.
class RmDataMfi : public RmData {
public:
    explicit RmDataMfi(Controller* controller);
    ~RmDataMfi() override;
    // The creator registered with the data-source factory.
    static RmData* create(Controller* controller);

    PhysicalDevice* getPd(EnclSlotId* address) override;
    PhysicalDevice* getPd(uint16_t deviceId) override;
    int32_t getPdCount(uint16_t* out) override;
    int32_t getLockedForeignPDCount(uint16_t* out) override;
    int32_t getEKMLockedFrgPDCnt(uint16_t* out) override;
    int32_t getVd(VdId* id, VirtualDisk** out) override;
    int32_t getVd(VdId* id, VirtualDisk** inOut, uint32_t flag) override;
    int32_t getVdCount(uint8_t* out) override;
    int32_t SpinUpPds(SpanPdLists* spans, uint32_t* outFirst, uint32_t* outSecond) override;
    int32_t initialize() override;
    int32_t clearConfiguration(uint8_t option) override;
    int32_t saveConfiguration(const std::string& fileName) override;
    int32_t restoreConfiguration(const std::string& fileName, RestoreReach* reach) override;
    int32_t createAdapter(Adapter** out) override;
    int32_t getPdList(ArrayList<PhysicalDevice*>** out) override;
    bool pdListDrivesAreNew() const override { return true; }
    int32_t getUncfgPdList(ArrayList<PhysicalDevice*>** out) override;
    int32_t getRmCfg(RmCfg** out) override;
    int32_t deleteVd(VdId* id, uint8_t isCacheVd, uint8_t force, uint8_t discardCache) override;
    int32_t addVd(void* request) override;
    int32_t CreateSvd(VirtualDisk* vd, SpanPdLists* spans, void* options) override;
    int32_t getEmptyVd(VirtualDisk** out, uint8_t prl, uint8_t stripeSize, uint8_t currentCache, uint8_t defaultCache,
                       uint8_t encryption) override;
    int32_t getFrnCfgCount(uint8_t* status) override;
    int32_t getFrnRmCfg(RmCfg** out, uint8_t index, uint8_t flag) override;
    int32_t importFrnCfg(uint8_t index) override;
    int32_t clearFrnCfg(uint8_t index) override;
    int32_t getOrphanPdList(ArrayList<PhysicalDevice*>** out) override;
    int32_t isNewVdOnFreshPdAllowed(uint8_t* out) override;
    int32_t isNewVdOnFreeSpaceAllowed(DiskGroup* group, uint8_t* out) override;
    int32_t commitConfig(UnCfgdVdOnFreshPd* request) override;
    int32_t commitConfig(UnCfgdVdOnFreeSpOnPd* request) override;
    int32_t getSystemPdList(ArrayList<PhysicalDevice*>** out) override;
    int32_t getRecordedJbodList(ArrayList<PhysicalDevice*>** out) override;
    std::vector<EnclSlotId> getUnreadPds() const override { return unreadPds; }
    int32_t snapshotQuery(uint32_t mailboxWord, void* buffer, uint32_t size) override;
    int32_t getSnapshotInfo(uint8_t targetId, void* out) override;
    int32_t getViewInfo(uint8_t targetId, void* buffer) override;
    int32_t getViewList(void* out) override;
    int32_t getPinnedTargetIdsList(void* out) override;
    int32_t isTargetIdInUse(uint8_t targetId, uint8_t reread) override;
    int32_t sortVdList(ArrayList<VirtualDisk*>* list) override;
    int32_t createRmCfgFromData(void* cfgData, RmCfg** out) override;
    int32_t getPdListInLd(ArrayList<PhysicalDevice*>* list, uint8_t targetId) override;
    int32_t getKeptPdListInLd(const ArrayList<PhysicalDevice*>** list, uint8_t targetId) override;
    int32_t getEnclPDInfo(uint16_t deviceId, void* buffer) override;
    int32_t getEnclListInfo(void* buffer) override;
    int32_t createAutoConfig(void* plan, uint8_t first, uint8_t second, uint8_t third) override;
    int32_t commitAutoConfig(void* buffer) override;
    int32_t getControllerStatus(uint8_t* code) override;
    int32_t getTVVdCount(uint8_t* out) override;
    int32_t getTiervaneState(uint8_t* out) override;
    int32_t getSscdTargetIdsList(void* out, uint8_t targetId) override;
    int32_t setSscdTargetIdsList(uint8_t targetId, uint8_t add) override;
    int32_t getSSDCachingStatus(uint8_t targetId, uint8_t* out) override;
    int32_t isAnyVDhasOS(uint8_t* found) override;
    int32_t isVdOptimal(uint8_t* out) override;
    int32_t isPdOptimal() override;
    int32_t getNonOptVdCount(uint16_t* out) override;
    int32_t isDriveMissing(uint16_t arrayRef, uint8_t row) override;
    int32_t getVxCfgData(void** out) override;
    int32_t getVxExtEnclList(void* out) override;
    int32_t getVxLDVFMapAffiliationList(void* out, uint8_t entries) override;
    int32_t setVxLDVFMapAffiliationList(void* buffer) override;
    int32_t getLdVfMap(void* buffer, uint8_t targetId) override;
    int32_t setLdVfMap(void* buffer, uint8_t targetId, uint16_t value) override;

    // The snapshot of a configuration record; the record must outlive it.
    int32_t createRmCfg(CfgRecord* record, RmCfg** out, uint8_t foreign);
    // The configuration-add records of the two new-VD requests; the caller's in every case.
    int32_t fillWrCfgStructForFreshPds(UnCfgdVdOnFreshPd* request, std::vector<uint8_t>* out);
    int32_t fillWrCfgStructForFreeSpOnPds(UnCfgdVdOnFreeSpOnPd* request, std::vector<uint8_t>* out);
    int32_t getCachePolicy(UnConfiguredVd* request, uint8_t* out);
    // The first free target id: 0, VX_STAT_BUSY when a read that decides it answered busy, or
    // -1 (out: the VD limit) when none is free.
    int32_t getAvailableTargetId(uint8_t* out);
    // Each check answers 0 with its finding, or VX_STAT_BUSY; another failed read is a finding
    // (an unread configuration uses every id, an unread pinned list pins every id). The bool
    // forms count a busy answer as the id's being taken.
    int32_t readTargetIdUsed(uint8_t targetId, uint8_t reread, bool* used);
    int32_t readTargetIdPinned(uint8_t targetId, bool* pinned);
    bool isTargetIdAlreadyUsed(uint8_t targetId, uint8_t reread);
    bool isTargetIdPinned(uint8_t targetId);
    int32_t getVdList(ArrayList<VirtualDisk*>** out);
    // Every array record of the current configuration as an Array element, in record order; the
    // list and its arrays are the caller's.
    int32_t getReArrayList(ArrayList<Array*>** out);
    static int vdSortFunc(const void* a, const void* b);

    MfiData* getMfiData() const { return mfi; }

private:
    PhysicalDevice* searchPd(EnclSlotId* address);
    PhysicalDevice* searchPd(uint16_t deviceId);
    PhysicalDevice* createPd(PdIdMfi* id);
    int32_t createVd(VdIdMfi* id, VirtualDisk** out, const VX_LD_CONFIG* ldRecord);
    Spare* createSpare(const VX_SPARE* spare);
    Span* createSpan(const VX_LD_SPAN* span);
    Array* createArray(ArrayIdMfi* id, CfgRecord* record, int32_t index);
    DiskGroup* createDiskGroup(DiskGroupId* id);
    int32_t assignPdToArray(CfgRecord* record, uint16_t arrayRef, Array* array, uint8_t foreign);
    Adapter* adapter();
    int32_t commit(std::vector<uint8_t>* record, int32_t fillStatus, bool expose);
    void retirePdList();
    void retireLdPds();
    // pdListPtr_, made from the drive list when there is none: 0 once it is there.
    int32_t holdPdList();
    // A new element for each entry of the drive list, or for each drive (SCSI device type 0 or 1).
    int32_t listEntries(bool drivesOnly, ArrayList<PhysicalDevice*>** out);
    // The listed drive's state: true when its record answered; a record busy twice sets *unread.
    bool listedState(PhysicalDevice* pd, const VX_PD_ADDRESS* e, uint16_t* state, bool* unread);
    // The drives of the drive list outside the arrays whose own state is wanted; busy with the
    // list when a record stayed unread.
    int32_t drivesOutsideArrays(bool (*wanted)(uint16_t), ArrayList<PhysicalDevice*>** out);
    // Drives locked by a foreign key (and by the key manager when ekmOnly) in a fresh list.
    int32_t countLockedForeign(uint16_t* count, bool ekmOnly);

    Controller* controller;  // not owned
    MfiData* mfi;            // the controller's, released by the destructor
    ArrayList<PhysicalDevice*>* pdListPtr_ = nullptr;
    PdIndex pdIndex;  // over pdListPtr_
    // Target id -> the device ids of its drive entries, as read from that configuration record.
    const CfgRecord* ldDrivesOf = nullptr;
    std::unordered_map<uint8_t, std::vector<uint16_t>> ldDrives;
    // Target id -> its drives, built at the first look-up after a refresh (a new configuration
    // record or drive list) and kept until the next.
    std::unordered_map<uint8_t, std::unique_ptr<ArrayList<PhysicalDevice*>>> ldPds;
    uint16_t ldPdsCount = 0;
    int32_t keptPdListInLd(uint8_t targetId, ArrayList<PhysicalDevice*>** out);
    // Drives still to spin up: collected once, kept until a spin-up succeeds.
    std::vector<uint16_t> pendingSpinUp;
    // Foreign records read so far: their snapshots point into them.
    std::vector<std::unique_ptr<CfgRecord>> foreignRecords;
    std::vector<EnclSlotId> unreadPds;
    // Drives and lists replaced while callers may hold them (see retirePdList).
    Retired retired;
};

// Wires the RAID-family configuration source into the model's data-source factory.
void registerMfiDataSource();
