// VD creation in a free extent of an existing drive group.
#include <memory>

#include "command/CmdObject.h"
#include "command/KeyValueQuery.h"
#include "command/TokenIds.h"
#include "commands/config/AddVDCp.h"
#include "dispatch/CpController.h"
#include "document/Resource.h"
#include "log/DebugLog.h"
#include "mfi/VdIdMfi.h"
#include "model/Adapter.h"
#include "model/Array.h"
#include "model/ArraySpaceInfo.h"
#include "model/DiskGroup.h"
#include "model/PhysicalDevice.h"
#include "model/RaidElementId.h"
#include "model/RaidManager.h"
#include "model/UnCfgdVdOnFreeSpOnPd.h"
#include "model/VirtualDisk.h"

namespace {

std::string message(uint32_t id) { return Resource::getInstance()->getMessage(id); }

// Deletes the extents of a list, then the list; null is allowed.
struct ExtentsDelete {
    void operator()(ArrayList<ArraySpaceInfo*>* list) const {
        if (list == nullptr) return;
        for (uint16_t i = 0; i < list->getCount(); ++i) delete list->get(i);
        delete list;
    }
};
typedef std::unique_ptr<ArrayList<ArraySpaceInfo*>, ExtentsDelete> ExtentsPtr;

// The target id of the VD on an extent; -1 for a free extent or a VD without an id.
int extentTarget(ArraySpaceInfo* extent) {
    VirtualDisk* vd = extent != nullptr ? extent->getVd() : nullptr;
    VdId* id = vd != nullptr ? dynamic_cast<VdId*>(vd->getId()) : nullptr;
    return id != nullptr ? static_cast<int>(id->getId()) : -1;
}

}  // namespace

int AddVDCp::cfgOnFreeSpace(CpController* controller, DiskGroup* group, std::unique_ptr<VdId>* out, uint32_t sizeIndex,
                            uint8_t after, CmdObject* cmd) {
    debugLog(3, "Entering AddVDCp::cfgOnFreeSpace");
    KeyValueQuery options(cmd->getKeyValueList());
    RaidManager* model = currentRaidManager;
    Adapter* adapter = nullptr;
    if (model == nullptr || model->getAdapter(&adapter) != 0 || adapter == nullptr || group == nullptr)
        return setStatus(-1, "");
    ArrayList<Array*>* arrays = nullptr;
    int32_t r = group->getArrayList(&arrays);
    debugLog(4, "getArrayList returns %d", r);
    if (r != 0) return setStatus(r, "");
    if (arrays == nullptr) {
        debugLog(4, "arrayListP is NULL");
        return setStatus(3, "");
    }
    Array* first = arrays->getCount() != 0 ? arrays->get(0) : nullptr;
    if (first == nullptr) {
        debugLog(4, "arrPtr is NULL");
        return setStatus(-1, "");
    }
    ArrayList<ArraySpaceInfo*>* rawExtents = nullptr;
    r = first->getSpaceUsageInfo(&rawExtents);
    ExtentsPtr extents(rawExtents);
    debugLog(4, "getSpaceUsageInfo returns %d", r);
    if (r != 0) return setStatus(r, "");
    if (extents == nullptr) {
        debugLog(4, "aSpInfoListPtr is NULL");
        return setStatus(3, "");
    }

    ArraySpaceInfo* chosen = nullptr;
    for (uint16_t i = 0; i < extents->getCount() && chosen == nullptr; ++i) {
        ArraySpaceInfo* extent = extents->get(i);
        if (after == kNoTarget) {
            if (extent != nullptr && extent->getVd() == nullptr) chosen = extent;
            continue;
        }
        if (extentTarget(extent) != after || i + 1 >= extents->getCount()) continue;
        ArraySpaceInfo* next = extents->get(i + 1);
        if (next != nullptr && next->getVd() != nullptr) return setStatus(3, message(43));
        chosen = next;
    }
    if (chosen == nullptr) {
        debugLog(4, "aSpInfoPtr is NULL");
        return setStatus(3, "");
    }

    freeSpaceRequest_.reset(UnCfgdVdOnFreeSpOnPd::create(controller->getController(), group));
    if (freeSpaceRequest_ == nullptr) {
        debugLog(4, "Failed to create UnCfgdVdOnFreeSpOnPd object");
        return setStatus(-1, message(2));
    }
    auto fail = [&](int code, const std::string& text) {
        freeSpaceRequest_.reset();
        return setStatus(code, text);
    };
    UnCfgdVdOnFreeSpOnPd* request = freeSpaceRequest_.get();
    ArrayList<ArraySpaceInfo*>* rawFree = nullptr;
    request->getFreeSpaceList(&rawFree);
    ExtentsPtr free(rawFree);
    if (free == nullptr) {
        debugLog(4, "arrSpInfoLstPtr is NULL");
        return fail(3, "");
    }
    ArraySpaceInfo* matching = nullptr;
    for (uint16_t i = 0; i < free->getCount() && matching == nullptr; ++i)
        if (chosen->isEqual(free->get(i))) matching = free->get(i);
    if (matching == nullptr) {
        debugLog(4, "Span Index is not valid");
        return fail(3, "");
    }
    ArrayList<uint8_t>* rawLevels = nullptr;
    request->getConfigurableRaidLevelList(&rawLevels, 0);
    std::unique_ptr<ArrayList<uint8_t>> levels(rawLevels);
    if (levels == nullptr) {
        debugLog(4, "getConfigurableRaidLevelList return NULL");
        return fail(30, "Invalid RAID level");
    }
    bool levelFound = false;
    for (uint16_t i = 0; i < levels->getCount() && !levelFound; ++i) levelFound = levels->get(i) == raidLevel_;
    if (!levelFound) {
        debugLog(4, "User Raidlevel is not in the rlListPtr ");
        return fail(11, "some of the CFG resources conflict with each other or the current config.");
    }
    request->setSpaceInfo(matching);
    uint8_t encryption = 0;
    request->getEncryptionType(&encryption);
    if (encryption != (options.count(TOKEN_SED) != 0 ? 1 : 0)) return fail(-1, "Encryption type missmatch");

    if ((r = readCreationFlags(controller)) != 0 || (r = applyPowerSaving(request)) != 0) {
        freeSpaceRequest_.reset();
        return r;
    }
    request->setRaidLevel(raidLevel_);
    if ((r = applyEmulation(request, options, "Controller does not support ForceEmulation  on Drives ")) != 0 ||
        (r = applyBypassPiUnmap(request, options)) != 0) {
        freeSpaceRequest_.reset();
        return r;
    }
    if (stripSizeError_ != 0) return fail(stripSizeError_, "Invalid strip size");

    uint16_t blockSize = 0;
    ArrayList<PhysicalDevice*>* drives = nullptr;
    if (first->getPdList(&drives) == 0 && drives != nullptr && drives->getCount() != 0 && drives->get(0) != nullptr)
        drives->get(0)->getBlockSize(&blockSize);
    if (stripSize_ != kStripNone) request->setStripeSizeExp(stripSize_);
    uint64_t available = 0;
    request->getAvailableSize(&available);
    debugLog(4, "vdSizeAvailable is %lld ", static_cast<long long>(available));

    uint64_t size = 0;
    bool remaining = false;
    if (KeyValue* option = options.get(TOKEN_SIZE, sizeIndex)) {
        if (option->getValueRef() == "REMAINING") {
            remaining = true;
            size = available;
        } else {
            size = static_cast<uint64_t>(option->getInt64Value());
            if (size != 0 && blockSize / 512 != 0) size /= (blockSize / 512);
            debugLog(4, "AddVdCp::CfgOnFreeSpace: blockSizeOfPd:%d", blockSize);
            debugLog(4, "AddVdCp::CfgOnFreeSpace: userVdSize:%lld", static_cast<long long>(size));
        }
    }
    request->setCacheVd(0);
    KeyValue* name = options.get(TOKEN_NAME, sizeIndex);
    request->setName(name != nullptr ? name->getValueRef() : std::string());

    uint64_t valid = 0;
    if (!remaining && size != 0) {
        debugLog(4, "AddVdCp-CfgOnFreeSpace - PD Block size:%d", blockSize);
        request->setSize(size);
        if (request->getValidVdSize(&valid) != 0) valid = size;
        if (valid > available) return fail(13, "Insufficient space.");
    } else {
        request->setSize(available);
        if (request->getValidVdSize(&valid) != 0) valid = available;
    }
    request->setSize(valid);
    debugLog(4, "AddVdCp-CfgOnFreeSpace - User VD Size to be configured:%lld", static_cast<long long>(valid));

    if (writePolicy_ != 255) request->setWritePolicy(writePolicy_);
    if (readPolicy_ != 255) request->setReadPolicy(readPolicy_);
    if (ioPolicy_ != 255) request->setIoPolicy(ioPolicy_);
    if (diskCachePolicy_ != 255) request->setDiskCachePolicy(diskCachePolicy_);
    if (alwaysWriteBack_ != 255) request->setAlwaysWriteBack(alwaysWriteBack_);
    request->setNonShared(nonShared_);
    if ((r = applySsdWriteCacheRule(request)) != 0) {
        freeSpaceRequest_.reset();
        return r;
    }
    if ((r = applySpares(request, controller, cmd, blockSize)) != 0) {
        freeSpaceRequest_.reset();
        return r;
    }

    r = model->commitConfig(request);
    debugLog(4, "commitConfig returns %d", r);
    VdId* id = nullptr;
    if (r == 0) request->getVdId(&id);
    if (out != nullptr) out->reset();
    if (id != nullptr && out != nullptr) *out = copyVdId(id);
    if (id != nullptr && options.count(TOKEN_CACHEVD) != 0) {
        if (associateVDToCachePool(controller, static_cast<uint8_t>(id->getTargetId())) != 0) r = -3;
        setStatus(r, message(34));
    }
    spareList_ = nullptr;
    freeSpaceRequest_.reset();
    return setStatus(r, "");
}
