// The VD creation processor: /cx add vd (new drive group, free space, each, SSD cache) and /cx add jbod.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "base/ArrayList.h"
#include "dispatch/ControllerAccess.h"
#include "dispatch/DriveListCp.h"
#include "model/RaidLevelTable.h"
#include "model/RmData.h"

class CmdObject;
class CpController;
class DiskGroup;
class KeyValueQuery;
class PhysicalDevice;
class UnCfgdVdOnFreeSpOnPd;
class UnCfgdVdOnFreshPd;
class UnConfiguredVd;
class VdId;
class VirtualDisk;
class Adapter;

// Deletes the inner drive lists of span lists, then the outer list (not the drives).
struct SpanListsDelete {
    void operator()(SpanPdLists* lists) const;
};
typedef std::unique_ptr<SpanPdLists, SpanListsDelete> SpanListsPtr;

// A copy of a new VD's id that outlives the request holding it.
std::unique_ptr<VdId> copyVdId(const VdId* id);

// Watches the reads a step takes defaults or checks from: a busy answer is no default, and the
// command answers busy instead of refusing what the user typed.
class BusyWatch {
public:
    int32_t operator()(int32_t status) {
        if (status == cpaccess::kControllerBusy) seen_ = true;
        return status;
    }
    bool seen() const { return seen_; }

private:
    bool seen_ = false;
};

class AddVDCp : public DriveListCp {
public:
    enum : uint8_t { kStripNone = 255, kNoTarget = 255 };
    // Power-save policy values; kPowerSaveUnset when the command gives none.
    enum : uint8_t { kPowerSaveDefault = 0, kPowerSaveAuto = 1, kPowerSaveMax = 2, kPowerSaveMaxNoCache = 6 };
    enum : uint8_t { kPowerSaveUnset = 25, kPowerSaveNone = 254 };

    AddVDCp();
    ~AddVDCp() override;

    // 0, a firmware status (1-254), -1 for a refusal found here, or another negative step code.
    int process(CpController* controller, CmdObject* cmd) override;

    static AddVDCp* createCp(uint16_t typeCode) { return cprow::create<AddVDCp>(typeCode); }
    static ArrayList<unsigned short>* getTokenIdList() { return cprow::tokenIdList<AddVDCp>(); }

    // The level code of the number typed after R or RAID ("00" is 36); kNoLevel, a level the
    // command refuses, for others.
    static uint8_t raidLevelCode(const std::string& typed);
    // The strip exponent (512 x 2^e bytes) of a strip size in KB; kStripNone for 0 and 65535, and
    // with *error = 3 for a size that is not a power of two within 16 bits once doubled.
    static uint8_t stripExponent(uint32_t kb, int32_t* error);
    // The firmware status a drive-group check code stands for.
    static int diskGroupCheckStatus(int code);

    // Completes text from the earlier error text, the firmware text of r and the success or
    // failure message of the kind, records it with setError and returns r.
    int setStatus(int r, std::string text, bool isVd = true, bool isEpd = false);

    // The option members from the command; 0 or the failure code (description set).
    int getPropertiesFromKeyval(CmdObject* cmd, CpController* controller);
    // One drive list per span from the DRIVES clauses: 0, -1, 12 (a drive not found) or a query's code.
    int createUserPdList(CpController* controller, CmdObject* cmd);
    // Spins up the spans' drives that are spun down; 0 when all that needed it spin.
    int SpinUpDrives(SpanPdLists* spans);
    // readStatus (when given): the controller information read's status.
    bool isWritePolicyListCheckNeeded(CpController* controller, int32_t* readStatus = nullptr);

    // A new drive group holding one VD. 0, -3 (created, cache association failed) or a failure
    // code. With out, the new VD's id is handed over there.
    int cfgOnNewArray(CpController* controller, std::unique_ptr<VdId>* out, CmdObject* cmd);
    // One VD in a free extent of group: the first free one, or the one after target id after
    // (kNoTarget: none). sizeIndex picks the size and name options.
    int cfgOnFreeSpace(CpController* controller, DiskGroup* group, std::unique_ptr<VdId>* out, uint32_t sizeIndex,
                       uint8_t after, CmdObject* cmd);
    int processR0each(CpController* controller, CmdObject* cmd);
    int processEPDEach(CpController* controller, CmdObject* cmd);

    // SSD-cache VDs and their association lists.
    int processcc(CpController* controller, CmdObject* cmd);
    int configSSSCD(CpController* controller, CmdObject* cmd);
    int associateVDToCachePool(CpController* controller, uint8_t targetId);
    // cacheId: the SSD-cache VD's id, 255 for the first SSD-cache VD. 0 or the recorded failure.
    int enblDsblSSDCaching(uint8_t targetId, uint8_t enable, CpController* controller, uint8_t cacheId);
    void addVdPropRow(uint16_t vd, const std::string& property, const std::string& value, int status,
                      const std::string& message, json::Object& row);

    // Dedicated spares of the SPARES clause into spareList_; blockSize: the new VD's drives'.
    int validatenCreateSpareList(CpController* controller, CmdObject* cmd, uint16_t blockSize);
    // 0 when a size of blocks512 (512-byte blocks) over drives holds one stripe of the largest strip.
    int validateUserGivenSize(CpController* controller, CmdObject* cmd, uint64_t blocks512, uint16_t drives,
                              uint8_t remaining);
    // Dedicated spares of the SPARES clause for an existing VD (none: global spares).
    int setHSP(CpController* controller, VdId* vd, CmdObject* cmd);

private:
    // The options shared by the new-drive-group and free-space steps after the policies.
    int applyPowerSaving(UnConfiguredVd* request);
    int applyEmulation(UnConfiguredVd* request, KeyValueQuery& options, const char* forceText);
    int applyBypassPiUnmap(UnConfiguredVd* request, KeyValueQuery& options);
    // The dedicated spares of the SPARES clause into the request (the first VD of a command only).
    int applySpares(UnConfiguredVd* request, CpController* controller, CmdObject* cmd, uint16_t blockSize);
    // The SSD write-cache rule: the drive cache goes to 0 where the controller blocks it.
    int applySsdWriteCacheRule(UnConfiguredVd* request);
    // MFC defaults byte 55 and the info flags the power-saving and unmap checks read.
    int readCreationFlags(CpController* controller);
    int enhancedRaid1eLayout(Adapter* adapter, uint32_t drives);
    // The answer of a busy controller.
    int answerBusy() { return setStatus(cpaccess::kControllerBusy, ""); }
    // Whether a drive of the DRIVES clauses answers busy when its record is read.
    bool namedDriveBusy(KeyValueQuery& options);
    // The cache VD of the sorted VD list: id 255 the first SSD-cache VD, else the one of that id.
    VirtualDisk* findCacheVd(uint8_t cacheId);

    SpanListsPtr userPdListListPtr_;
    uint8_t allSSDs_;
    uint8_t anySSD_;
    uint8_t raidLevel_;
    uint8_t stripSize_;
    uint8_t writePolicy_;
    uint8_t readPolicy_;
    uint8_t diskCachePolicy_;
    uint8_t alwaysWriteBack_;
    uint8_t powerSavePolicy_;
    uint8_t ioPolicy_;
    int32_t cacheBypassSize_;
    int32_t cacheBypassMode_;
    int32_t stripSizeError_;
    int32_t userDriveCount_;
    int32_t totalDrives_;
    int32_t spanCount_;
    int32_t drivesPerSpan_;
    uint8_t nameIndex_;
    uint8_t nonShared_;
    uint32_t oemId_;
    uint8_t spareOption_;
    ArrayList<PhysicalDevice*>* spareList_;  // the request's list, not owned
    std::unique_ptr<UnCfgdVdOnFreeSpOnPd> freeSpaceRequest_;
    std::unique_ptr<UnCfgdVdOnFreshPd> freshPdRequest_;
    // Read by readCreationFlags.
    uint8_t mfcPowerByte_;
    bool vdPowerSaving_;
    bool maxNoCacheSupported_;
    bool unmapSupported_;
};
