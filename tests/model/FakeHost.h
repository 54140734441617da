// Fakes of the model's data interfaces over a small described configuration.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "access/QenSasHwrController.h"
#include "access/QxCtrlId.h"
#include "base/Retired.h"
#include "model/AdapterData.h"
#include "model/ArrayData.h"
#include "model/DgData.h"
#include "model/PdData.h"
#include "model/RaidElementId.h"
#include "model/RmData.h"
#include "model/SpanData.h"
#include "model/SpareData.h"
#include "model/VdData.h"

class RaidManager;

namespace fake {

// -1 in a status field makes that read fail with -1.
struct DriveDesc {
    uint16_t id = 0;
    uint16_t encl = 8;
    uint8_t slot = 0;
    uint64_t size = 1000;
    uint16_t state = 0;  // firmware state: 0 unconfigured good, 24 online, 64 system
    uint8_t interface = 2;
    uint8_t media = 0;
    uint16_t block = 512;
    uint8_t missing = 0;
    uint8_t configurable = 1;
    uint8_t deviceType = 0;
    uint8_t piEligible = 1;
    uint8_t copyBack = 0;
    uint8_t foreignCfg = 0;
    uint8_t disabledForRemoval = 0;
    uint32_t progress = 0;
    int32_t idStatus = 0;
    int32_t infoStatus = 0;
    uint8_t epd = 0;
    int32_t epdStatus = 0;
    std::string eidSlot;  // empty: "encl:slot"
    std::string infoState = "Onln";
    std::string infoSize = "1 GB";
};

struct ArrayDesc {
    uint64_t size = 1000;
    std::vector<uint16_t> drives;  // device ids
    uint8_t missing = 0;
    uint16_t ref = 0;
    uint8_t maxLdPerArray = 16;
};

struct SpanDesc {
    int array = 0;  // index into the arrays
    uint64_t start = 0;
    uint64_t blocks = 0;
};

struct VdDesc {
    uint16_t target = 0;
    uint8_t prl = 5;
    uint8_t srl = 0;
    uint8_t depth = 1;
    uint8_t drivesPerSpan = 3;
    uint64_t start = 0;
    uint64_t dataSize = 0;
    uint8_t state = 3;
    uint8_t diskCache = 0;
    uint8_t pi = 0;
    uint8_t encryption = 0;
    uint8_t powerPolicy = 0;
    uint8_t accessPolicy = 0;
    uint8_t sscd = 0;
    uint8_t epd = 0;
    uint32_t progress = 0;
    std::vector<SpanDesc> spans;  // the arrays the VD lies on
    std::string type = "RAID5";
    std::string infoState = "Optl";
};

struct SpareDesc {
    uint16_t drive = 0;
    std::vector<int> arrays;  // empty: global
    uint8_t affinity = 0;
    uint8_t revertible = 0;
};

struct AdapterDesc {
    uint8_t hddSsdMix = 0, ssdInterfaceMix = 0, hddInterfaceMix = 0;
    uint8_t r1e = 0, srl03 = 0, slicing = 1, newFrnApi = 1, flashCache = 0;
    uint8_t stripCode = 7, maxAllowedVd = 64, maxLdPerArray = 16;
    uint32_t oem = 0;
    std::vector<uint8_t> levels = {0, 1, 5, 6, 32, 33, 34, 36};
    uint16_t bootPd = 0xFFFF;
    int32_t createStatus = 0;
};

struct HostDesc {
    AdapterDesc adapter;
    std::vector<DriveDesc> drives;
    std::vector<ArrayDesc> arrays;
    std::vector<VdDesc> vds;
    std::vector<std::vector<int>> groups;  // array indexes of each drive group
    std::vector<SpareDesc> spares;
    int32_t cfgStatus = 0;
    int32_t frnCount = 0;
    // The source keeps each VD's drives in a list (getKeptPdListInLd); otherwise it keeps none.
    bool keepsLdDrives = false;
};

class VdIdFake : public VdId {
public:
    explicit VdIdFake(uint16_t target) : VdId(target), target(target) {}
    uint16_t getTargetId() const override { return target; }
    bool isEqual(const VdId* other) const override {
        const VdIdFake* same = dynamic_cast<const VdIdFake*>(other);
        return same && same->target == target;
    }

private:
    uint16_t target;
};

class PdIdFake : public PhysicalDeviceId {};

// A controller of the RAID family with its id.
struct TestController {
    explicit TestController(uint32_t lib = 0) : id(lib), controller(&id) {}
    QxCtrlId id;
    QenSasHwrController controller;
};

// Counters the tests read back.
struct Calls {
    int frnCfgCount = 0;
    int initialize = 0;
    int createRmCfg = 0;
    int isPdEpd = 0;
};

// The data source over a HostDesc; rebuilds its drives on every initialize, keeping the old ones.
class FakeRmData : public RmData {
public:
    FakeRmData(Controller* controller, HostDesc* desc, Calls* calls);
    ~FakeRmData() override;

    PhysicalDevice* getPd(EnclSlotId* address) override;
    PhysicalDevice* getPd(uint16_t deviceId) override;
    int32_t getPdCount(uint16_t*) override { return -1; }
    int32_t getLockedForeignPDCount(uint16_t*) override { return -1; }
    int32_t getEKMLockedFrgPDCnt(uint16_t*) override { return -1; }
    int32_t getVd(VdId* id, VirtualDisk** out) override;
    int32_t getVd(VdId* id, VirtualDisk** inOut, uint32_t flag) override;
    int32_t getVdCount(uint8_t* out) override;
    int32_t SpinUpPds(SpanPdLists*, uint32_t*, uint32_t*) override { return -1; }
    int32_t initialize() override;
    int32_t clearConfiguration(uint8_t) override { return -1; }
    int32_t saveConfiguration(const std::string&) override { return -1; }
    int32_t restoreConfiguration(const std::string&, RestoreReach*) override { return -1; }
    int32_t createAdapter(Adapter** out) override;
    int32_t getPdList(ArrayList<PhysicalDevice*>** out) override;
    int32_t getUncfgPdList(ArrayList<PhysicalDevice*>** out) override;
    int32_t getRmCfg(RmCfg** out) override;
    int32_t deleteVd(VdId*, uint8_t, uint8_t, uint8_t) override { return 0; }
    int32_t addVd(void*) override { return -1; }
    int32_t CreateSvd(VirtualDisk*, SpanPdLists*, void*) override { return -1; }
    int32_t getEmptyVd(VirtualDisk**, uint8_t, uint8_t, uint8_t, uint8_t, uint8_t) override { return -1; }
    int32_t getFrnCfgCount(uint8_t* status) override;
    int32_t getFrnRmCfg(RmCfg** out, uint8_t, uint8_t) override { return getRmCfg(out); }
    int32_t importFrnCfg(uint8_t) override { return 0; }
    int32_t clearFrnCfg(uint8_t) override { return 0; }
    int32_t getOrphanPdList(ArrayList<PhysicalDevice*>**) override { return -1; }
    int32_t isNewVdOnFreshPdAllowed(uint8_t* out) override {
        *out = 1;
        return 0;
    }
    int32_t isNewVdOnFreeSpaceAllowed(DiskGroup*, uint8_t* out) override {
        *out = 1;
        return 0;
    }
    int32_t commitConfig(UnCfgdVdOnFreshPd*) override { return -1; }
    int32_t commitConfig(UnCfgdVdOnFreeSpOnPd*) override { return -1; }
    int32_t getSystemPdList(ArrayList<PhysicalDevice*>** out) override;
    int32_t snapshotQuery(uint32_t, void*, uint32_t) override { return -1; }
    int32_t getSnapshotInfo(uint8_t, void*) override { return -1; }
    int32_t getViewInfo(uint8_t, void*) override { return -1; }
    int32_t getViewList(void*) override { return -1; }
    int32_t getPinnedTargetIdsList(void*) override { return -1; }
    int32_t isTargetIdInUse(uint8_t, uint8_t) override { return 0; }
    int32_t sortVdList(ArrayList<VirtualDisk*>*) override { return 0; }
    int32_t createRmCfgFromData(void*, RmCfg** out) override { return getRmCfg(out); }
    int32_t getPdListInLd(ArrayList<PhysicalDevice*>*, uint8_t) override { return -1; }
    int32_t getKeptPdListInLd(const ArrayList<PhysicalDevice*>** list, uint8_t targetId) override;
    int32_t getEnclPDInfo(uint16_t, void*) override { return -1; }
    int32_t getEnclListInfo(void*) override { return -1; }
    int32_t createAutoConfig(void*, uint8_t, uint8_t, uint8_t) override { return -1; }
    int32_t commitAutoConfig(void*) override { return -1; }
    int32_t getControllerStatus(uint8_t* code) override {
        *code = 0;
        return 0;
    }
    int32_t getTVVdCount(uint8_t*) override { return -1; }
    int32_t getTiervaneState(uint8_t*) override { return -1; }
    int32_t getSscdTargetIdsList(void*, uint8_t) override { return -1; }
    int32_t setSscdTargetIdsList(uint8_t, uint8_t) override { return -1; }
    int32_t getSSDCachingStatus(uint8_t, uint8_t*) override { return -1; }
    int32_t isAnyVDhasOS(uint8_t* found) override {
        *found = 0;
        return 0;
    }
    int32_t isVdOptimal(uint8_t*) override { return -1; }
    int32_t isPdOptimal() override { return 0; }
    int32_t getNonOptVdCount(uint16_t*) override { return -1; }
    int32_t isDriveMissing(uint16_t, uint8_t) override { return 0; }
    int32_t getVxCfgData(void**) override { return -1; }
    int32_t getVxExtEnclList(void*) override { return -1; }
    int32_t getVxLDVFMapAffiliationList(void*, uint8_t) override { return -1; }
    int32_t setVxLDVFMapAffiliationList(void*) override { return -1; }
    int32_t getLdVfMap(void*, uint8_t) override { return -1; }
    int32_t setLdVfMap(void*, uint8_t, uint16_t) override { return -1; }

private:
    void dropDrives();
    bool inArray(uint16_t deviceId) const;
    PhysicalDevice* driveById(uint16_t deviceId);

    Controller* controller;
    HostDesc* desc;
    Calls* calls;
    ArrayList<PhysicalDevice*>* drives = nullptr;
    std::map<uint8_t, std::unique_ptr<ArrayList<PhysicalDevice*>>> ldDrives;
    // Drives and lists an initialize replaced, as a firmware source keeps them.
    Retired replaced;
};

// Registers a host for a controller; RaidManager::getInstance then builds its model over
// a FakeRmData. The host and the counters must outlive the model.
void installHost(Controller* controller, HostDesc* desc, Calls* calls);
// Releases every model and forgets the hosts.
void resetModels();

// Three SAS drives 0..2 in enclosure 8, slots 0..2, online in array 0 under one RAID 5 VD.
HostDesc raid5Host(uint64_t arraySize, uint64_t vdData);
// Two such arrays (drives 0-2 and 3-5) in one group under one VD of two spans.
HostDesc twoArrayHost(uint64_t vdData);
// The model of a controller over a host, refreshed.
RaidManager* refreshedModel(Controller* controller, HostDesc* desc, Calls* calls = nullptr);

}  // namespace fake
