// Fakes of the model's data interfaces over a small described configuration.
#include "model/FakeHost.h"

#include "model/DataStubs.h"

#include <gtest/gtest.h>

#include <cstring>

#include "document/json/Object.h"
#include "document/json/TrivialType.h"
#include "firmware/PdInfo.h"
#include "model/Adapter.h"
#include "model/Array.h"
#include "model/DiskGroup.h"
#include "model/EnclSlotId.h"
#include "model/PhysicalDevice.h"
#include "model/RaidElementFactory.h"
#include "model/RaidManager.h"
#include "model/RmCfg.h"
#include "model/RmDataFactory.h"
#include "model/Span.h"
#include "model/Spare.h"
#include "model/VirtualDisk.h"

namespace fake {
namespace {

// Builds a complete in-memory RAID model from a HostDesc so that the model classes run without a
// controller. installHost ties a description to a controller, and createFake, called through the
// data factory, looks it up and returns a FakeRmData. That object creates the drives once per
// initialize and hands the same ones to the drive lists and to getRmCfg, which links arrays,
// groups, disks and spares around them. The small data classes answer from their own copy of one
// description entry, while FakeRmData reads the shared HostDesc on every call.
template <typename T, typename V>
int32_t give(T* out, V value, int32_t status = 0) {
    // A failing status leaves the output untouched, so a test can see whether a caller used a
    // value it should have ignored. On success the value is cast to the output type: 300 given to
    // a uint8_t output arrives as 44.
    if (status != 0) return status;
    *out = static_cast<T>(value);
    return 0;
}

// Answers for one drive out of a DriveDesc. Operations not overridden here keep the stub's failure
// answer, so a test that reaches one sees -1 rather than an invented value.
class FakePdData : public PdDataStub {
public:
    FakePdData(Controller* c, const DriveDesc& s, Calls* calls) : PdDataStub(c, new PdIdFake), s(s), calls(calls) {}
    int32_t PdInfo(json::Object& info) override {
        // The configured failure is returned before info is touched, so the caller's object gets
        // no partial set of fields.
        if (s.infoStatus != 0) return s.infoStatus;
        // An explicit eidSlot wins over the computed text. With it empty, encl 8 and slot 3 give
        // "8:3"; setting it lets a test show an address that does not match the numeric fields.
        info["EID:Slt"] =
            json::String(s.eidSlot.empty() ? std::to_string(s.encl) + ":" + std::to_string(s.slot) : s.eidSlot);
        info["DID"] = json::Integer(s.id);
        info["State"] = json::String(s.infoState);
        info["Size"] = json::String(s.infoSize);
        return 0;
    }
    int32_t PdInfoRow(json::Object& row) override { return PdInfo(row); }
    int32_t PdInfoDetail(json::Object& info) override { return PdInfo(info); }
    std::string getPdLegend() override { return "pd legend"; }
    std::string getJbodLegend() override { return "jbod legend"; }
    // Succeeds only for a state different from the described one, and stores nothing. With state
    // 24, asking for 24 returns -1, while asking for 64 returns 0 each time and getFwState still
    // answers 24.
    int32_t setState(uint8_t state) override { return state == s.state ? -1 : 0; }
    int32_t getEnclIndex(uint8_t* out) override { return give(out, 0); }
    // idStatus is shared by the enclosure, slot and device id getters, so setting it makes all
    // three fail together.
    int32_t getEnclDeviceId(uint16_t* out) override { return give(out, s.encl, s.idStatus); }
    int32_t getSlotNumber(uint8_t* out) override { return give(out, s.slot, s.idStatus); }
    int32_t getSeqNum(uint16_t* out) override { return give(out, 0); }
    int32_t getDeviceId(uint16_t* out) override { return give(out, s.id, s.idStatus); }
    int32_t getRawSize(uint64_t* out) override { return give(out, s.size); }
    int32_t getNonCoercedSize(uint64_t* out) override { return give(out, s.size); }
    int32_t getCoercedSize(uint64_t* out) override { return give(out, s.size); }
    int32_t getFwState(uint16_t* out) override { return give(out, s.state); }
    int32_t getProgress(uint8_t* record) override {
        // The whole record is cleared first because s.progress fills only its start. The caller's
        // buffer must hold kProgressSize bytes.
        std::memset(record, 0, kProgressSize);
        std::memcpy(record, &s.progress, sizeof(s.progress));
        return 0;
    }
    int32_t getDeviceType(uint8_t* out) override { return give(out, s.deviceType); }
    int32_t isPdMissing(uint8_t* out) override { return give(out, s.missing); }
    int32_t getDeviceInterface(uint8_t* out) override { return give(out, s.interface); }
    int32_t getPhyDeviceType(uint8_t* out) override { return give(out, s.media); }
    int32_t getBlockSize(uint16_t* out) override { return give(out, s.block); }
    int32_t isConfigurable(uint8_t* out) override { return give(out, s.configurable); }
    int32_t doesPdContainFrnCfg(uint8_t* out) override { return give(out, s.foreignCfg); }
    int32_t isCopyBackAllowedToStart(uint8_t* out) override { return give(out, s.copyBack); }
    int32_t isPDPIEligibile(uint16_t* out) override { return give(out, s.piEligible); }
    // The answer is the return value itself, with no output parameter, so a nonzero result here
    // carries the described flag and is not produced by give.
    int32_t isPDdisabledForRemoval() override { return s.disabledForRemoval; }
    int32_t isPdEpd(uint32_t* out) override {
        // Counted before the status is applied, so failed queries count too. The counter is
        // optional and a null calls pointer skips it.
        if (calls) ++calls->isPdEpd;
        return give(out, s.epd, s.epdStatus);
    }
    int32_t getPDInfo(uint8_t* out) override {
        if (s.infoStatus != 0) return s.infoStatus;
        // Only deviceId is filled in; the other fields read as zero. The full structure is copied,
        // so the output buffer must be at least sizeof(_VX_PD_INFO) bytes.
        _VX_PD_INFO record;
        std::memset(&record, 0, sizeof(record));
        record.deviceId = s.id;
        std::memcpy(out, &record, sizeof(record));
        return 0;
    }

private:
    // A copy taken at construction: later edits to the HostDesc reach a drive only when initialize
    // builds new ones.
    DriveDesc s;
    Calls* calls;
};

class FakeSpanData : public SpanData {
public:
    FakeSpanData(Controller* c, const SpanDesc& s) : SpanData(c, nullptr), s(s) {}
    int32_t getStartBlock(uint64_t* out) override { return give(out, s.start); }
    int32_t getNumBlocks(uint64_t* out) override { return give(out, s.blocks); }

private:
    SpanDesc s;
};

// Answers for one virtual disk and holds the spans attached to it. The object starts without
// spans, whatever VdDesc lists; they arrive through addSpan.
class FakeVdData : public VdDataStub {
public:
    FakeVdData(Controller* c, const VdDesc& s) : VdDataStub(c, new VdIdFake(s.target)), s(s) {}
    // Spans given to addSpan belong to this object from then on. The same span must not be added
    // to two disks or deleted elsewhere, or it would be freed twice.
    ~FakeVdData() override {
        for (uint16_t i = 0; i < spans.getCount(); ++i) delete spans.get(i);
    }
    int32_t VdInfo(json::Object& info) override { return getVdInfo(info); }
    int32_t getVdInfo(json::Object& info) override {
        info["TYPE"] = json::String(s.type);
        info["State"] = json::String(s.infoState);
        return 0;
    }
    std::string getVdLegend(uint32_t) override { return "vd legend"; }
    std::string getJbodEpdLegend(uint8_t) override { return "jbod legend"; }
    int32_t getDiskCachePolicy(uint8_t* out) override { return give(out, s.diskCache); }
    int32_t getPrl(uint8_t* out) override { return give(out, s.prl); }
    int32_t getSrl(uint8_t* out) override { return give(out, s.srl); }
    int32_t getNumDrivesPerSpan(uint8_t* out) override { return give(out, s.drivesPerSpan); }
    int32_t getSpanDepth(uint8_t* out) override { return give(out, s.depth); }
    int32_t getState(uint8_t* out) override { return give(out, s.state); }
    int32_t getVdProgress(uint8_t* record) override {
        std::memset(record, 0, kProgressSize);
        std::memcpy(record, &s.progress, sizeof(s.progress));
        return 0;
    }
    int32_t getDataSizeInBlocks(uint64_t* out) override { return give(out, s.dataSize); }
    // Hands out the member list itself, not a copy. It stays valid only as long as this object and
    // must not be deleted by the receiver; spans added later show up in it.
    int32_t getSpanList(ArrayList<Span*>** out) override {
        *out = &spans;
        return 0;
    }
    int32_t getStartBlock(uint64_t* out) override { return give(out, s.start); }
    int32_t getEncryptionType(uint8_t* out) override { return give(out, s.encryption); }
    int32_t beginUpdate() override { return 0; }
    int32_t endUpdate() override { return 0; }
    int32_t addSpan(Span* span) override {
        spans.add(span);
        return 0;
    }
    // Records that the mark was requested so that a test can read foreignMark. Nothing in this
    // class resets it to 0.
    int32_t markHasFrnCfgDrive() override {
        foreignMark = 1;
        return 0;
    }
    int32_t getPowerPolicy(uint8_t* out) override { return give(out, s.powerPolicy); }
    int32_t isVdSSCD() override { return s.sscd; }
    int32_t getDsblPIInfo(uint8_t* out) override { return give(out, s.pi); }
    int32_t getCurrentAccessPolicy(uint8_t* out) override { return give(out, s.accessPolicy); }
    int32_t isVolumeEPD() override { return s.epd; }

    uint8_t foreignMark = 0;

private:
    VdDesc s;
    ArrayList<Span*> spans;
};

// Answers for one array from a private copy of its description.
class FakeArrayData : public ArrayData {
public:
    FakeArrayData(Controller* c, const ArrayDesc& s) : ArrayData(c, nullptr), s(s) {}
    int32_t getSize(uint64_t* out) override { return give(out, s.size); }
    int32_t getArrayRef(uint16_t* out) override { return give(out, s.ref); }
    int32_t getMaxLdPerArray(uint8_t* out) override { return give(out, s.maxLdPerArray); }
    int32_t isMissing(uint8_t* out) override { return give(out, s.missing); }
    // Changes this object's copy only. getSize then returns the new value, but the HostDesc keeps
    // the old one, so the next getRmCfg starts again from the described size.
    int32_t setSize(uint64_t size) override {
        s.size = size;
        return 0;
    }

private:
    ArrayDesc s;
};

// Holds only the flags of a spare. Its drive and its arrays are linked on the Spare object by
// getRmCfg.
class FakeSpareData : public SpareData {
public:
    FakeSpareData(Controller* c, const SpareDesc& s) : SpareData(c, nullptr), s(s) {}
    int32_t isEnclAffinity(uint8_t* out) override { return give(out, s.affinity); }
    int32_t isRevertible(uint8_t* out) override { return give(out, s.revertible); }

private:
    SpareDesc s;
};

class FakeDgData : public DgData {
public:
    explicit FakeDgData(Controller* c) : DgData(c, nullptr) {}
};

// Answers controller-wide questions: limits and feature flags come from AdapterDesc, defaults are
// mostly fixed. Update brackets and boot drive setters succeed without storing anything, so a
// setter does not change what a later getter returns.
class FakeAdapterData : public AdapterDataStub {
public:
    FakeAdapterData(Controller* c, const AdapterDesc& s) : AdapterDataStub(c, nullptr), s(s) {}
    int32_t beginCtlrPropUpdate() override { return 0; }
    int32_t endCtlrPropUpdate() override { return 0; }
    int32_t endCtlrPropExtUpdate() override { return 0; }
    int32_t setBootVd(VirtualDisk*) override { return 0; }
    int32_t setBootVd(PhysicalDevice*) override { return 0; }
    int32_t unsetBootVd() override { return 0; }
    // Success with a null id: the status alone does not tell a caller that there is an id to use.
    int32_t getBootVdId(VdId** out) override {
        *out = nullptr;
        return 0;
    }
    int32_t getBootPdDevId(uint16_t* out) override { return give(out, s.bootPd); }
    int32_t beginBIOSDataUpdate() override { return 0; }
    int32_t endBIOSDataUpdate() override { return 0; }
    int32_t isAllowHDDSSDMix(uint8_t* out) override { return give(out, s.hddSsdMix); }
    int32_t isAllowSSDMixInLd(uint8_t* out) override { return give(out, s.ssdInterfaceMix); }
    int32_t isAllowMixInLd(uint8_t* out) override { return give(out, s.hddInterfaceMix); }
    int32_t isSRL03Supported(uint8_t* out) override { return give(out, s.srl03); }
    int32_t isSlicingSupportedWithSpanning(uint8_t* out) override { return give(out, s.slicing); }
    int32_t getDefaultWrPolicy(uint8_t* out) override { return give(out, 1); }
    int32_t getDefaultRdPolicy(uint8_t* out) override { return give(out, 2); }
    int32_t getDefaultCachePolicy(uint8_t* out) override { return give(out, 1); }
    int32_t getDefaultWriteCacheBadBBU(uint8_t* out) override { return give(out, 0); }
    int32_t getDefaultStrpSz(uint8_t* out) override { return give(out, s.stripCode); }
    int32_t getMinStrpSz(uint8_t* out) override { return give(out, 1); }
    int32_t getMaxStrpSz(uint8_t* out) override { return give(out, 11); }
    int32_t getDefaultDiskCachePolicy(uint8_t* out) override { return give(out, 0); }
    // Allocates a new list on each call, unlike getSpanList, so changes made to one result do not
    // affect the next.
    int32_t getSupportedRaidLevels(ArrayList<uint8_t>** out) override {
        ArrayList<uint8_t>* list = new ArrayList<uint8_t>(4);
        for (uint8_t level : s.levels) list->add(level);
        *out = list;
        return 0;
    }
    // The span limits below depend on this test, so a level added here also changes
    // getMinSpanCount and getMaxSpanCount.
    int32_t isMultiSpanRaidLevel(uint8_t level) override {
        return level == 32 || level == 33 || level == 34 || level == 36;
    }
    // Spanned levels share the minimum of the level they are grouped with: 5 and 33 both need 3
    // drives in each span. An unlisted level returns -1 and leaves the output unwritten.
    int32_t getMinPdPerSpan(uint8_t* out, uint8_t level) override {
        switch (level) {
            case 0:
            case 36:
                return give(out, 1);
            case 1:
            case 32:
                return give(out, 2);
            case 5:
            case 33:
                return give(out, 3);
            case 6:
            case 34:
                return give(out, 4);
            default:
                return -1;
        }
    }
    int32_t getMaxPdPerSpan(uint8_t* out, uint8_t) override { return give(out, 32); }
    // Level 33 gives a range of 2 to 8 spans together with getMaxSpanCount, while level 5 gives
    // exactly 1.
    int32_t getMinSpanCount(uint8_t* out, uint8_t level) override {
        return give(out, isMultiSpanRaidLevel(level) ? 2 : 1);
    }
    int32_t getMaxSpanCount(uint8_t* out, uint8_t level) override {
        return give(out, isMultiSpanRaidLevel(level) ? 8 : 1);
    }
    int32_t getValidStrpSzLst(ArrayList<uint8_t>**) override { return -1; }
    int32_t getValidWrPolicyLst(ArrayList<uint8_t>**) override { return -1; }
    int32_t getValidRdPolicyLst(ArrayList<uint8_t>**) override { return -1; }
    int32_t getValidCachePolicy(ArrayList<uint8_t>**) override { return -1; }
    int32_t getMaxAllowedVd(uint8_t* out) override { return give(out, s.maxAllowedVd); }
    int32_t getOem(uint32_t* out) override { return give(out, s.oem); }
    int32_t isNewFrnCfgAPISupported(uint8_t* out) override { return give(out, s.newFrnApi); }
    int32_t beginMuxModeUpdate() override { return 0; }
    int32_t endMuxModeUpdate() override { return 0; }
    int32_t getMaxLdPerArray(uint8_t* out) override { return give(out, s.maxLdPerArray); }
    int32_t getControllerInfo(uint8_t*) override { return -1; }
    int32_t getMaxConfigurableSSCSize(uint16_t*) override { return -1; }
    int32_t getCurrentSSCSize(uint16_t*) override { return -1; }
    int32_t isEnhancedRaid1Esupported(uint8_t* out) override { return give(out, s.r1e); }
    int32_t isCtrlSelkoVastaRaid(uint8_t* out) override { return give(out, s.flashCache); }

private:
    AdapterDesc s;
};

// Creates a model element around its data object through the real factory. The cast is unchecked,
// so the type code must belong to T, as kSpan does to Span; a null from the factory comes back as
// null.
template <typename T>
T* make(uint8_t type, RaidElementData* data, Controller* controller) {
    return static_cast<T*>(RaidElementFactory::getInstance()->create(type, data, controller));
}

// Holds plain pointers, so the description and the counters must outlive the table entry and every
// FakeRmData created from it.
struct Installed {
    HostDesc* desc;
    Calls* calls;
};

// The one table shared by installHost, createFake and resetModels. Being a local static, it is
// constructed on first use and does not depend on initialization order between source files.
std::map<Controller*, Installed>& hosts() {
    static std::map<Controller*, Installed> table;
    return table;
}

// The creator registered with the data factory. A controller with no installed host gets null
// instead of an empty model.
RmData* createFake(Controller* controller) {
    auto it = hosts().find(controller);
    return it == hosts().end() ? nullptr : new FakeRmData(controller, it->second.desc, it->second.calls);
}

}  // namespace

// Must run before a controller's model is created, because createFake looks up the entry at that
// moment. Installing again replaces the entry, but a FakeRmData that already exists keeps the
// description pointer it was constructed with.
void installHost(Controller* controller, HostDesc* desc, Calls* calls) {
    static bool registered = false;
    RaidManager::getInstance(nullptr);  // wires the factories
    // The creator serves all controllers through the table, so one registration per process is
    // enough and repeated installs add no duplicates.
    if (!registered) {
        RmDataFactory::getInstance()->registerCreator(bindFunction<RmDataFactory::Creator>(&createFake));
        registered = true;
    }
    hosts()[controller] = Installed{desc, calls};
}

// Releases the models and then forgets the descriptions. The creator stays registered, so a later
// test only needs installHost again.
void resetModels() {
    RaidManager::releaseAll();
    hosts().clear();
}

// Describes three drives with ids and slots 0 to 2, one array over them, and one disk whose single
// span is as long as the array. vdData is stored as given and not derived from arraySize, so the
// caller must choose values that fit together.
HostDesc raid5Host(uint64_t arraySize, uint64_t vdData) {
    HostDesc host;
    for (uint16_t i = 0; i < 3; ++i) {
        DriveDesc d;
        d.id = i;
        d.slot = static_cast<uint8_t>(i);
        d.state = 24;
        d.configurable = 0;
        host.drives.push_back(d);
    }
    ArrayDesc a;
    a.size = arraySize;
    a.drives = {0, 1, 2};
    host.arrays.push_back(a);
    VdDesc v;
    v.dataSize = vdData;
    v.spans = {SpanDesc{0, 0, arraySize}};
    host.vds.push_back(v);
    // Groups hold positions in host.arrays, not array refs; the only group contains array 0.
    host.groups = {{0}};
    return host;
}

// Extends the single-array host: drives 3 to 5 form a second array of 1500 blocks, and the same
// disk gets a second span on it. The disk count stays 1.
HostDesc twoArrayHost(uint64_t vdData) {
    HostDesc host = raid5Host(1500, vdData);
    for (uint16_t i = 3; i < 6; ++i) {
        // Copying drive 0 carries over state 24 and the cleared configurable flag, so only the id
        // and slot need changing.
        DriveDesc d = host.drives[0];
        d.id = i;
        d.slot = static_cast<uint8_t>(i);
        host.drives.push_back(d);
    }
    ArrayDesc second = host.arrays[0];
    second.drives = {3, 4, 5};
    host.arrays.push_back(second);
    // Depth is a separate field and has to match the number of spans by hand, here 2.
    host.vds[0].depth = 2;
    host.vds[0].spans.push_back(SpanDesc{1, 0, 1500});
    // Both arrays go into one group, replacing the single-array grouping from raid5Host.
    host.groups = {{0, 1}};
    return host;
}

// Installs the host before asking for the model, since the data object is looked up by controller.
// A failed refresh is recorded as a non-fatal test failure and the model is still returned; a null
// model is returned without recording one.
RaidManager* refreshedModel(Controller* controller, HostDesc* desc, Calls* calls) {
    installHost(controller, desc, calls);
    RaidManager* model = RaidManager::getInstance(controller);
    if (model && model->refresh() != 0) ADD_FAILURE() << "refresh failed";
    return model;
}

FakeRmData::FakeRmData(Controller* controller, HostDesc* desc, Calls* calls)
    : controller(controller), desc(desc), calls(calls) {
    // Drives exist as soon as the object does. This also means that a counter starting at 0 reads
    // 1 after construction.
    initialize();
}

FakeRmData::~FakeRmData() {
    // The current drives join the earlier ones in replaced first, so one clear covers every
    // generation.
    dropDrives();
    replaced.clear();
}

// Retires the current drives without destroying them at once: callers may still hold pointers from
// an earlier initialize, so the objects move to replaced and stay there until the destructor.
void FakeRmData::dropDrives() {
    for (auto& kept : ldDrives) replaced.keep(std::move(kept.second));
    // Kept lists point at the retired drives, so they must go as well; the next request then
    // builds its list from the new ones.
    ldDrives.clear();
    if (!drives) return;
    for (uint16_t i = 0; i < drives->getCount(); ++i) replaced.keep(drives->get(i));
    replaced.keep(drives);
    // Without this reset, the next call would put the same drives into replaced a second time.
    drives = nullptr;
}

// Rebuilds the drives from the description as it stands now, which is how a test's edits to
// desc->drives take effect. The new list has the same order as desc->drives, and the lookups below
// rely on equal positions in both.
int32_t FakeRmData::initialize() {
    if (calls) ++calls->initialize;
    dropDrives();
    ldDrives.clear();
    drives = new ArrayList<PhysicalDevice*>(4);
    for (const DriveDesc& d : desc->drives)
        drives->add(make<PhysicalDevice>(RaidElementFactory::kPhysicalDevice, new FakePdData(controller, d, calls),
                                         controller));
    return 0;
}

// Returns a list that stays owned here, built on the first request for a target and reused until
// dropDrives. When the host does not keep such lists, kPdListNotKept is returned and the output is
// not written.
int32_t FakeRmData::getKeptPdListInLd(const ArrayList<PhysicalDevice*>** list, uint8_t targetId) {
    if (!desc->keepsLdDrives) return kPdListNotKept;
    // Indexing the map creates an empty entry for a new target. The reference lets the code below
    // fill that entry in place.
    std::unique_ptr<ArrayList<PhysicalDevice*>>& kept = ldDrives[targetId];
    if (!kept) {
        kept.reset(new ArrayList<PhysicalDevice*>(4));
        // Walks from the disk through its spans to the drives of each array. For twoArrayHost this
        // gives drives 0 to 5 in order. An unknown target ends with an empty list and status 0.
        for (const VdDesc& v : desc->vds) {
            if (v.target != targetId) continue;
            for (const SpanDesc& span : v.spans)
                for (uint16_t id : desc->arrays[span.array].drives)
                    if (PhysicalDevice* pd = driveById(id)) kept->add(pd);
        }
    }
    *list = kept.get();
    return 0;
}

// Finds the position in the description and returns the drive at the same position in drives.
// After adding or removing entries in desc->drives, initialize must run before this is used. With
// duplicate ids the first one wins; an unknown id gives null.
PhysicalDevice* FakeRmData::driveById(uint16_t deviceId) {
    for (size_t i = 0; i < desc->drives.size(); ++i)
        if (desc->drives[i].id == deviceId) return drives->get(static_cast<uint16_t>(i));
    return nullptr;
}

// Checks the described arrays rather than the model's links, so it works before getRmCfg has built
// any array.
bool FakeRmData::inArray(uint16_t deviceId) const {
    for (const ArrayDesc& a : desc->arrays)
        for (uint16_t id : a.drives)
            if (id == deviceId) return true;
    return false;
}

// Both enclosure and slot must match, since the same slot number can occur in several enclosures.
PhysicalDevice* FakeRmData::getPd(EnclSlotId* address) {
    for (size_t i = 0; i < desc->drives.size(); ++i)
        if (desc->drives[i].encl == address->getEnclId() && desc->drives[i].slot == address->getSlotId())
            return drives->get(static_cast<uint16_t>(i));
    return nullptr;
}

PhysicalDevice* FakeRmData::getPd(uint16_t deviceId) { return driveById(deviceId); }

// Creates a new disk for the first entry with this target id, separate from the disks made by
// getRmCfg and with no spans attached. An unknown id returns -1 and leaves the output as it was.
int32_t FakeRmData::getVd(VdId* id, VirtualDisk** out) {
    for (const VdDesc& v : desc->vds) {
        if (v.target != id->getTargetId()) continue;
        *out = make<VirtualDisk>(RaidElementFactory::kVirtualDisk, new FakeVdData(controller, v), controller);
        return 0;
    }
    return -1;
}

// Only flag 1 is answered, by the plain lookup; the incoming disk pointer is not read and is
// replaced on success.
int32_t FakeRmData::getVd(VdId* id, VirtualDisk** inOut, uint32_t flag) {
    if (flag != 1) return -1;
    return getVd(id, inOut);
}

int32_t FakeRmData::getVdCount(uint8_t* out) { return give(out, desc->vds.size()); }

int32_t FakeRmData::createAdapter(Adapter** out) {
    // A configured failure is returned before anything is created, leaving the output unwritten.
    if (desc->adapter.createStatus != 0) return desc->adapter.createStatus;
    *out = make<Adapter>(RaidElementFactory::kAdapter, new FakeAdapterData(controller, desc->adapter), controller);
    return *out ? 0 : -1;
}

// Builds a separate list around the same drive objects, so changing the returned list does not
// disturb the positions the lookups depend on.
int32_t FakeRmData::getPdList(ArrayList<PhysicalDevice*>** out) {
    ArrayList<PhysicalDevice*>* list = new ArrayList<PhysicalDevice*>(4);
    for (uint16_t i = 0; i < drives->getCount(); ++i) list->add(drives->get(i));
    *out = list;
    return 0;
}

// A drive is listed only if no array names it and its state is neither 64 nor 2. For raid5Host the
// result is empty, because array 0 uses all three drives.
int32_t FakeRmData::getUncfgPdList(ArrayList<PhysicalDevice*>** out) {
    ArrayList<PhysicalDevice*>* list = new ArrayList<PhysicalDevice*>(4);
    for (size_t i = 0; i < desc->drives.size(); ++i)
        if (!inArray(desc->drives[i].id) && desc->drives[i].state != 64 && desc->drives[i].state != 2)
            list->add(drives->get(static_cast<uint16_t>(i)));
    *out = list;
    return 0;
}

// Selects by state 64 alone. getUncfgPdList leaves that state out, so no drive appears in both
// lists.
int32_t FakeRmData::getSystemPdList(ArrayList<PhysicalDevice*>** out) {
    ArrayList<PhysicalDevice*>* list = new ArrayList<PhysicalDevice*>(4);
    for (size_t i = 0; i < desc->drives.size(); ++i)
        if (desc->drives[i].state == 64) list->add(drives->get(static_cast<uint16_t>(i)));
    *out = list;
    return 0;
}

// A negative frnCount stands for failure: -1 gives status 3 and is also the return value. The
// status pointer may be null, and the call is counted either way.
int32_t FakeRmData::getFrnCfgCount(uint8_t* status) {
    if (calls) ++calls->frnCfgCount;
    if (status) *status = desc->frnCount < 0 ? 3 : 0;
    return desc->frnCount;
}

// Builds the whole configuration anew on each call, but around the existing drives, whose array
// and spare links are set again. Arrays come first because groups, spans and spares refer to them
// by position; each such index must be below desc->arrays.size().
int32_t FakeRmData::getRmCfg(RmCfg** out) {
    if (calls) ++calls->createRmCfg;
    // The attempt is already counted here, and returning before the first allocation leaves
    // nothing to clean up.
    if (desc->cfgStatus != 0) return desc->cfgStatus;
    RmCfg* cfg = new RmCfg;
    // Gives access by description position while the later parts are linked; arrayList holds the
    // same pointers and goes into the configuration.
    std::vector<Array*> arrays;
    ArrayList<Array*>* arrayList = new ArrayList<Array*>(4);
    for (const ArrayDesc& a : desc->arrays) {
        Array* array = make<Array>(RaidElementFactory::kArrayHmg, new FakeArrayData(controller, a), controller);
        for (uint16_t id : a.drives) {
            PhysicalDevice* pd = driveById(id);
            // An id with no described drive is skipped, so an array can end up with fewer drives
            // than its description names.
            if (!pd) continue;
            array->addPd(pd);
            // Links are set in both directions, since the model can be walked from array to drive
            // or back.
            pd->setArray(array);
        }
        arrays.push_back(array);
        arrayList->add(array);
    }
    cfg->setArrayList(arrayList);
    ArrayList<DiskGroup*>* groups = new ArrayList<DiskGroup*>(4);
    for (const std::vector<int>& g : desc->groups) {
        DiskGroup* group = make<DiskGroup>(RaidElementFactory::kDiskGroup, new FakeDgData(controller), controller);
        for (int index : g) {
            group->addArray(arrays[index]);
            arrays[index]->setDiskGroup(group);
        }
        groups->add(group);
    }
    cfg->setDiskGroupList(groups);
    ArrayList<VirtualDisk*>* vds = new ArrayList<VirtualDisk*>(4);
    for (const VdDesc& v : desc->vds) {
        VirtualDisk* vd =
            make<VirtualDisk>(RaidElementFactory::kVirtualDisk, new FakeVdData(controller, v), controller);
        // Each span ties the disk to one array, and that array learns of the disk in turn. In
        // twoArrayHost the disk gets two spans and is added to arrays 0 and 1.
        for (const SpanDesc& s : v.spans) {
            Span* span = make<Span>(RaidElementFactory::kSpan, new FakeSpanData(controller, s), controller);
            span->setArray(arrays[s.array]);
            vd->addSpan(span);
            arrays[s.array]->addVd(vd);
        }
        vds->add(vd);
    }
    cfg->setVdList(vds);
    ArrayList<Spare*>* spares = new ArrayList<Spare*>(4);
    for (const SpareDesc& s : desc->spares) {
        Spare* spare = make<Spare>(RaidElementFactory::kSpare, new FakeSpareData(controller, s), controller);
        PhysicalDevice* pd = driveById(s.drive);
        // The drive may be null when the spare names an unknown id; only the link back from the
        // drive is then left out.
        spare->setPd(pd);
        if (pd) pd->setSpare(spare);
        for (int index : s.arrays) {
            arrays[index]->addSpare(spare);
            spare->addArray(arrays[index]);
        }
        // Only a spare without arrays goes into the configuration's own list. One that names
        // arrays is reached through those arrays instead.
        if (s.arrays.empty()) spares->add(spare);
    }
    cfg->setSpareList(spares);
    // Runs last, when drives, arrays and spans are already linked to the disks. A disk is marked
    // only if the query succeeds and reports a foreign drive; a failed query leaves it unmarked
    // and does not fail the call.
    for (uint16_t i = 0; i < vds->getCount(); ++i) {
        uint8_t foreign = 0;
        if (vds->get(i)->hasDriveWithFrnCfg(&foreign) == 0 && foreign) vds->get(i)->markHasFrnCfgDrive();
    }
    *out = cfg;
    return 0;
}

}  // namespace fake
