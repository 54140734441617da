// A configuration source whose every operation fails; fakes override what they use.
#pragma once

#include <string>

#include "model/RmData.h"

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-parameter"

// Answers every configuration request with failure and does nothing else: status methods return -1
// and the two drive lookups return null. Output parameters are never written, so a caller's
// variables keep what they held before the call. A fake derives from this class and replaces the
// operations its test needs; any other call then fails in a visible, uniform way. Because the
// methods are marked override, a changed signature in RmData stops the build here instead of
// leaving a method that is no longer reached.
class RmDataStub : public RmData {
public:
    // Null takes the place of -1 because the lookup returns the drive itself. Overriding one getPd
    // in a fake hides the other when it is called through the fake's own type; calls through
    // RmData still reach both.
    PhysicalDevice* getPd(EnclSlotId* address) override { return nullptr; }
    PhysicalDevice* getPd(uint16_t deviceId) override { return nullptr; }
    int32_t getPdCount(uint16_t* out) override { return -1; }
    int32_t getLockedForeignPDCount(uint16_t* out) override { return -1; }
    int32_t getEKMLockedFrgPDCnt(uint16_t* out) override { return -1; }
    int32_t getVd(VdId* id, VirtualDisk** out) override { return -1; }
    int32_t getVd(VdId* id, VirtualDisk** inOut, uint32_t flag) override { return -1; }
    int32_t getVdCount(uint8_t* out) override { return -1; }
    int32_t SpinUpPds(SpanPdLists* spans, uint32_t* outFirst, uint32_t* outSecond) override { return -1; }
    // Fails as well, so a fake for code that initializes its source must override this first.
    int32_t initialize() override { return -1; }
    int32_t clearConfiguration(uint8_t option) override { return -1; }
    int32_t saveConfiguration(const std::string& fileName) override { return -1; }
    // The reach is left as the caller set it, so give it a starting value before the call.
    int32_t restoreConfiguration(const std::string& fileName, RestoreReach* reach) override { return -1; }
    int32_t createAdapter(Adapter** out) override { return -1; }
    // No list is created, so after -1 there is nothing for the caller to use or free.
    int32_t getPdList(ArrayList<PhysicalDevice*>** out) override { return -1; }
    int32_t getUncfgPdList(ArrayList<PhysicalDevice*>** out) override { return -1; }
    int32_t getRmCfg(RmCfg** out) override { return -1; }
    int32_t deleteVd(VdId* id, uint8_t first, uint8_t second, uint8_t third) override { return -1; }
    int32_t addVd(void* request) override { return -1; }
    int32_t CreateSvd(VirtualDisk* vd, SpanPdLists* spans, void* options) override { return -1; }
    int32_t getEmptyVd(VirtualDisk** out, uint8_t raidLevel, uint8_t first, uint8_t second, uint8_t third,
                       uint8_t fourth) override {
        return -1;
    }
    int32_t getFrnCfgCount(uint8_t* status) override { return -1; }
    int32_t getFrnRmCfg(RmCfg** out, uint8_t index, uint8_t flag) override { return -1; }
    int32_t importFrnCfg(uint8_t index) override { return -1; }
    int32_t clearFrnCfg(uint8_t index) override { return -1; }
    int32_t getOrphanPdList(ArrayList<PhysicalDevice*>** out) override { return -1; }
    // A failure here is not the answer "not allowed": that would be status 0 with a value in the
    // output.
    int32_t isNewVdOnFreshPdAllowed(uint8_t* out) override { return -1; }
    int32_t isNewVdOnFreeSpaceAllowed(DiskGroup* group, uint8_t* out) override { return -1; }
    // The request's type selects between the two forms, so a bare nullptr would be ambiguous.
    int32_t commitConfig(UnCfgdVdOnFreshPd* request) override { return -1; }
    int32_t commitConfig(UnCfgdVdOnFreeSpOnPd* request) override { return -1; }
    int32_t getSystemPdList(ArrayList<PhysicalDevice*>** out) override { return -1; }
    int32_t snapshotQuery(uint32_t mailboxWord, void* buffer, uint32_t size) override { return -1; }
    int32_t getSnapshotInfo(uint8_t selector, void* out) override { return -1; }
    int32_t getViewInfo(uint8_t selector, void* buffer) override { return -1; }
    int32_t getViewList(void* out) override { return -1; }
    int32_t getPinnedTargetIdsList(void* out) override { return -1; }
    // This one has no output parameter, and -1 counts as true in a plain condition. Callers need
    // to compare the value, and a fake should override it where the answer matters.
    int32_t isTargetIdInUse(uint8_t first, uint8_t second) override { return -1; }
    int32_t sortVdList(ArrayList<VirtualDisk*>* list) override { return -1; }
    int32_t createRmCfgFromData(void* cfgData, RmCfg** out) override { return -1; }
    int32_t getPdListInLd(ArrayList<PhysicalDevice*>* list, uint8_t targetId) override { return -1; }
    int32_t getEnclPDInfo(uint16_t enclId, void* buffer) override { return -1; }
    int32_t getEnclListInfo(void* buffer) override { return -1; }
    int32_t createAutoConfig(void* plan, uint8_t first, uint8_t second, uint8_t third) override { return -1; }
    int32_t commitAutoConfig(void* buffer) override { return -1; }
    int32_t getControllerStatus(uint8_t*) override { return -1; }
    int32_t getTVVdCount(uint8_t* out) override { return -1; }
    int32_t getTiervaneState(uint8_t* out) override { return -1; }
    int32_t getSscdTargetIdsList(void* out, uint8_t selector) override { return -1; }
    int32_t setSscdTargetIdsList(uint8_t first, uint8_t second) override { return -1; }
    int32_t getSSDCachingStatus(uint8_t selector, uint8_t* out) override { return -1; }
    int32_t isAnyVDhasOS(uint8_t*) override { return -1; }
    int32_t isVdOptimal(uint8_t* out) override { return -1; }
    int32_t isPdOptimal() override { return -1; }
    int32_t getNonOptVdCount(uint16_t* out) override { return -1; }
    int32_t isDriveMissing(uint16_t deviceId, uint8_t flag) override { return -1; }
    int32_t getVxCfgData(void** out) override { return -1; }
    int32_t getVxExtEnclList(void* out) override { return -1; }
    int32_t getVxLDVFMapAffiliationList(void* out, uint8_t selector) override { return -1; }
    int32_t setVxLDVFMapAffiliationList(void* buffer) override { return -1; }
    int32_t getLdVfMap(void* buffer, uint8_t selector) override { return -1; }
    // The value is dropped, so a later getLdVfMap() does not reflect it.
    int32_t setLdVfMap(void* buffer, uint8_t selector, uint16_t value) override { return -1; }
};

#pragma GCC diagnostic pop
