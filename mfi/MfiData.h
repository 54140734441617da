// The per-controller fetcher and cache of the firmware's drive, system-drive, LD and enclosure
// lists and of the configuration record; spin-up and target-id look-ups on them.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "base/ArrayList.h"
#include "base/Retired.h"
#include "firmware/ConfigData.h"
#include "firmware/Enclosure.h"
#include "firmware/LdRecords.h"
#include "firmware/PdInfo.h"

class Controller;
class PhysicalDevice;
class VirtualDisk;
struct VdCreateParams;

// A drive list as read: the head and its address entries, count checked against the bytes.
struct PdListRecord {
    std::vector<uint8_t> bytes;
    uint32_t count() const;
    const VX_PD_ADDRESS* entry(uint32_t index) const;  // null past the count
};

// A configuration record as read, checked against the controller's array layout.
struct CfgRecord {
    std::vector<uint8_t> bytes;
    ArrayLayout layout = ArrayLayout::Standard;
    const uint8_t* data() const { return bytes.data(); }
    uint8_t* data() { return bytes.data(); }
    const VX_CONFIG_HEADER& header() const;
    uint16_t arrayCount() const { return header().arrayCount; }
    uint16_t ldCount() const { return header().logDrvCount; }
    uint16_t spareCount() const { return header().sparesCount; }
    ConfigArray array(uint32_t index) const { return readConfigArray(data(), layout, index); }
    uint8_t* arrayRecord(uint32_t index) { return data() + configArrayOffset(layout, index); }
    const VX_LD_CONFIG* ld(uint32_t index) const;
    const VX_SPARE* spare(uint32_t index) const;
    // The reference of array record `index`, without reading its drive entries.
    uint16_t arrayRef(uint32_t index) const;
    // The index of the first array record carrying the reference, or -1.
    int32_t findArray(uint16_t arrayRef) const;
};

// Statuses: 0, the firmware's status unchanged, or -1 (allocation, refused argument, a record
// whose counts do not fit its bytes). Records handed out stay owned by the MfiData until the
// caches are dropped. A failed read leaves nothing cached.
class MfiData {
public:
    enum : uint8_t { kMaxControllers = 32 };
    enum : uint32_t { kMaxPdListEntries = 0xFFFF };

    // The controller's MfiData, made on first use; null when the table is full.
    static MfiData* getInstance(Controller* controller);
    // Deletes this controller's MfiData only; -1 when it has none.
    static int32_t releaseInstance(Controller* controller);

    explicit MfiData(Controller* controller) : controller(controller) {}
    virtual ~MfiData() {}
    MfiData(const MfiData&) = delete;
    MfiData& operator=(const MfiData&) = delete;

    Controller* getController() const { return controller; }

    int32_t getVxPdList(const PdListRecord** out);
    int32_t getVxSystemPdList(const PdListRecord** out);
    int32_t getVxLdList(const VX_LD_LIST** out);
    // A fresh enclosure list, the caller's; its count is bounded by the record.
    int32_t getVxEnclList(std::unique_ptr<VX_ENCL_LIST>* out);
    // refresh 1: read again even when cached.
    int32_t getVxCfgData(CfgRecord** out, int refresh);
    // Sends VX_DCMD_PD_SPIN_UP for the drives and waits; outCount: the firmware's count.
    int32_t SpinUpPds(uint32_t count, const uint16_t* ids, uint32_t* outCount);

    // From the cached drive list; -1 when no disk sits there or nothing is cached.
    int32_t getDeviceIdFromEnclSlotId(uint16_t enclDeviceId, uint8_t slot);
    // From the cached configuration; arrayIndex receives the index of the array holding it.
    bool isDeviceAlreadyConfigured(uint16_t enclDeviceId, uint8_t slot, uint16_t* arrayIndex);
    static int32_t getPdBlkSzMask(uint8_t exponent, uint64_t* mask);
    int32_t dropCaches();

    // The array layout the controller uses, as its adapter reports it.
    ArrayLayout arrayLayout();
    // The same, or the status of the controller information it could not be told from.
    int32_t readArrayLayout(ArrayLayout* out);

    // A new VD on one array of the given drives, sent with VX_DCMD_CFG_ADD.
    int32_t addVd(VdCreateParams* params);
    // The configuration-add record of addVd.
    int32_t fillWrConfigStruct(VdCreateParams* params, uint8_t diskCachePolicy, std::vector<uint8_t>* out);
    // An SSD-cache VD over span drive lists, its policies from the template VD (which takes the
    // new target id), sent with VX_DCMD_CFG_ADD.
    int32_t CreateSvd(VirtualDisk* templateVd, ArrayList<ArrayList<PhysicalDevice*>*>* spans, VdCreateParams* params);
    int32_t fillWrConfigStructForSpan(VirtualDisk* templateVd, ArrayList<ArrayList<PhysicalDevice*>*>* spans,
                                      VdCreateParams* params, const std::vector<uint64_t>& spanMinSize,
                                      uint8_t diskCachePolicy, std::vector<uint8_t>* out);
    static int32_t fillPolicies(const VdCreateParams* params, uint8_t* cachePolicy, uint8_t* stripExp);
    // Reads the configuration header for the record sizes: -1 when they are not the layout's.
    int32_t readRecordSizes(ArrayLayout layout);

    // Target ids of new LDs.
    int32_t getAvailableTargetId(uint8_t* out);
    uint8_t isTargetIdAlreadyUsed(uint8_t targetId);
    uint8_t isTargetIdAlreadyUsedOnAnotherNode(uint8_t targetId);
    // 0 with whether the other node of a pair uses the id (an unread answer: it does not), or
    // VX_STAT_BUSY.
    int32_t readTargetIdOnAnotherNode(uint8_t targetId, bool* used);
    uint8_t isTargetIdPinned(uint8_t targetId);
    // The LD target-id list of the query type (1 pinned, 2 other node), read in two steps
    // (the pinned list's second read is 16 bytes per id) and checked: count ids fit the bytes.
    int32_t getTargetIdList(uint8_t queryType, std::vector<uint8_t>* out);
    int32_t getPinnedTargetIdsList(std::vector<uint8_t>* out) { return getTargetIdList(kQueryPinned, out); }

    enum : uint8_t { kQueryAll = 0, kQueryPinned = 1, kQueryOtherNode = 2 };

private:
    int32_t readPdList(uint32_t opcode, std::unique_ptr<PdListRecord>* out);

    Controller* controller;  // not owned
    std::unique_ptr<PdListRecord> pdListCache;
    std::unique_ptr<PdListRecord> sysPdListCache;
    std::unique_ptr<VX_LD_LIST> ldListCache;
    std::unique_ptr<CfgRecord> cfgDataCache;
    // Records replaced by a re-read or dropped with the caches: snapshots built from them and
    // callers holding them stay valid as long as the controller's data.
    Retired retired;
    std::unique_ptr<std::vector<uint8_t>> otherNodeTargetIds;
};

// True when the id list names the target id.
bool targetIdListHas(const std::vector<uint8_t>& list, uint8_t targetId);
