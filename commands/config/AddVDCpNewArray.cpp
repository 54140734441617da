// VD creation on unconfigured drives (a new drive group), and the option steps the free-space
// road shares with it.
#include <cstdio>
#include <vector>

#include "command/CmdObject.h"
#include "command/KeyValueQuery.h"
#include "command/TokenIds.h"
#include "commands/config/AddVDCp.h"
#include "dispatch/CpController.h"
#include "dispatch/RaidCpAccess.h"
#include "document/Resource.h"
#include "firmware/CtrlInfo.h"
#include "firmware/CtrlProps.h"
#include "firmware/DcmdOpcodes.h"
#include "log/DebugLog.h"
#include "mfi/VdIdMfi.h"
#include "model/Adapter.h"
#include "model/PhysicalDevice.h"
#include "model/RaidElementId.h"
#include "model/RaidManager.h"
#include "model/UnCfgdVdOnFreshPd.h"

namespace {

std::string message(uint32_t id) { return Resource::getInstance()->getMessage(id); }

std::string dataProtectionWord() { return Resource::getInstance()->getTerm(Resource::TERM_PI); }

// A null list counts as empty, so a level list that never arrived makes the level unsupported
// instead of being dereferenced.
bool listHas(ArrayList<uint8_t>* list, uint8_t value) {
    for (uint16_t i = 0; list != nullptr && i < list->getCount(); ++i)
        if (list->get(i) == value) return true;
    return false;
}

}  // namespace

// Fills the members that the later option steps test: the power flags for applyPowerSaving and
// unmapSupported_ for applyBypassPiUnmap. It has to run before either of them, or they judge the
// request by stale values.
int AddVDCp::readCreationFlags(CpController* controller) {
    VX_MFC_DEFAULTS mfc{};
    // The watch passes each status through and remembers a busy answer, so one seen() test can
    // cover several calls.
    BusyWatch watch;
    if (watch(raidcp::sendDcmd(controller, VX_DCMD_CTRL_MFC_DEFAULTS_GET, &mfc)) != 0)
        return watch.seen() ? answerBusy() : setStatus(-1, "Failed to read MFC default data from Controller");
    mfcPowerByte_ = mfc.powerSavingsSupport;
    // Only a busy answer stops the second read. After another failure the flags are still taken
    // from this buffer, which starts as zeros, so bytes the call did not fill read as a missing
    // capability.
    std::vector<uint8_t> info(sizeof(VX_CTRL_INFO), 0);
    watch(raidcp::sendDcmd(controller, VX_DCMD_CTRL_GET_INFO, DcmdMbox(), info.data(),
                           static_cast<uint32_t>(info.size())));
    if (watch.seen()) return answerBusy();
    // Two flags share byte 1509 under different masks: a value of 0x30 sets both, 0x20 only the
    // second. The offsets are raw positions in VX_CTRL_INFO and must follow a change of its
    // layout.
    vdPowerSaving_ = (info[1509] & 0x10) != 0;
    maxNoCacheSupported_ = (info[1509] & 0x20) != 0;
    unmapSupported_ = (info[1510] & 0x10) != 0;
    return 0;
}

int AddVDCp::applyPowerSaving(UnConfiguredVd* request) {
    uint8_t p = powerSavePolicy_;
    // Taken before the unset value is replaced by the default below, so that a policy the user
    // typed can still be told from a missing option.
    const bool given = p != kPowerSaveUnset;
    if (!vdPowerSaving_ && (p <= kPowerSaveMaxNoCache || p == kPowerSaveNone)) return setStatus(-1, message(41));
    // A byte of 0xFF skips this test although its 0x08 bit is set. With 0x08 in the byte, a typed
    // policy is refused while a command without the option goes on to the default.
    if (mfcPowerByte_ != 0xFF && (mfcPowerByte_ & 0x08) != 0 && given) return setStatus(-1, message(42));
    // Maximum without caching needs its own capability; maximum stays maximum.
    if (!maxNoCacheSupported_ && p == kPowerSaveMaxNoCache) return setStatus(-1, "Invalid power savings level input");
    // The unset marker is for this class only; the request receives a real policy.
    if (p == kPowerSaveUnset) p = kPowerSaveDefault;
    request->setPowerSavePolicy(p);
    return 0;
}

// Without the option the request stays untouched and the step succeeds. The caller supplies
// forceText, so each creation road can word the refusal of value 2 itself.
int AddVDCp::applyEmulation(UnConfiguredVd* request, KeyValueQuery& options, const char* forceText) {
    KeyValue* option = options.get(TOKEN_EMULATION_TYPE, 0);
    if (option == nullptr) return 0;
    Adapter* adapter = nullptr;
    if (currentRaidManager == nullptr || currentRaidManager->getAdapter(&adapter) != 0 || adapter == nullptr)
        return setStatus(-1, "");
    const int v = option->getIntValue();
    uint8_t supported = 0;
    // Value 2 has its own capability query. Other values, including ones out of range such as 5,
    // go through the general emulation query first.
    if (v == 2) {
        if (adapter->isForceEmulationSupported(&supported) != 0 || supported != 1) return setStatus(-1, forceText);
    } else if (adapter->isSupportEmulatedDrives(&supported) != 0 || supported != 1) {
        return setStatus(-1, "Controller does not support Emulated Drives ");
    }
    // The range is tested after the capability, so on a controller without emulation a 5 gets the
    // capability message. The test also keeps the cast to one byte lossless.
    if (v < 0 || v > 2) return setStatus(-1, "Valid range for EmulationType is from 0 to 2");
    request->setEmulationType(static_cast<uint8_t>(v));
    return 0;
}

// Size and mode were limited to 0 to 7 by getPropertiesFromKeyval, so the byte casts lose nothing.
// An unmap refusal comes after the bypass and PI values are already set, so the caller has to
// discard the request on failure.
int AddVDCp::applyBypassPiUnmap(UnConfiguredVd* request, KeyValueQuery& options) {
    if (options.count(TOKEN_CACHEBYPASSSIZE) != 0)
        request->setCacheBypass(static_cast<uint8_t>(cacheBypassSize_), static_cast<uint8_t>(cacheBypassMode_));
    request->setPiFlag(options.count(TOKEN_PI) != 0 ? 8 : 0);
    const bool unmap = options.count(TOKEN_UNMAP) != 0;
    if (unmap && !unmapSupported_) return setStatus(-1, "Controller does not support SCSI unmap ");
    request->setUnmap(unmap ? 1 : 0);
    return 0;
}

// Overrides the disk cache policy already in the request, so it must run after setDiskCachePolicy;
// in the other order the user's or default policy would win.
int AddVDCp::applySsdWriteCacheRule(UnConfiguredVd* request) {
    Adapter* adapter = nullptr;
    if (currentRaidManager == nullptr || currentRaidManager->getAdapter(&adapter) != 0 || adapter == nullptr)
        return setStatus(-1, "");
    uint8_t blocked = 0;
    int32_t r = adapter->isBlockSSDWriteCacheChange(&blocked);
    if (r != 0) return setStatus(r, "Failed to get the Controller properties.");
    // One SSD among the drives is enough, because createUserPdList sets anySSD_ as soon as a span
    // holds one. A policy of 1 chosen earlier then ends as 0.
    if (oemId_ != 7 && oemId_ != 9 && blocked && anySSD_ == 1) request->setDiskCachePolicy(0);
    return 0;
}

// Expects getPropertiesFromKeyval and createUserPdList to have filled the option members and the
// drive lists. The request lives in freshPdRequest_ while it is built, and error exits after its
// creation reset it so that no half-built request stays behind. On success out receives a copy of
// the new id.
int AddVDCp::cfgOnNewArray(CpController* controller, std::unique_ptr<VdId>* out, CmdObject* cmd) {
    debugLog(3, "Entering AddVDCp::cfgOnNewArray");
    KeyValueQuery options(cmd->getKeyValueList());
    RaidManager* model = currentRaidManager;
    Adapter* adapter = nullptr;
    if (model == nullptr || model->getAdapter(&adapter) != 0 || adapter == nullptr) return setStatus(-1, "");
    SpanPdLists* user = userPdListListPtr_.get();
    if (user == nullptr || user->getCount() == 0 || user->get(0) == nullptr)
        return setStatus(-1, "Invalid PDs specified");

    ArrayList<uint8_t>* rawLevels = nullptr;
    int32_t r = adapter->getSupportedRaidLevels(&rawLevels);
    // Ownership is taken before the status is tested, so a list handed back together with an error
    // is freed as well.
    std::unique_ptr<ArrayList<uint8_t>> levels(rawLevels);
    if (r != 0) return setStatus(r, "");
    uint8_t pi = 0;
    if ((r = adapter->isPISupported(&pi)) != 0) return setStatus(r, "");
    const bool wantPi = options.count(TOKEN_PI) != 0;
    if (wantPi && pi == 0) return setStatus(-1, "Controller does not support " + dataProtectionWord() + ".");
    if (!listHas(levels.get(), raidLevel_)) return setStatus(30, "Un-supported RAID level.");

    // The first span's count stands for the drives per span in the limit check and in
    // setPdsPerSpan below.
    const uint16_t n = user->get(0)->getCount();
    freshPdRequest_.reset(UnCfgdVdOnFreshPd::create(controller->getController()));
    if (freshPdRequest_ == nullptr) return setStatus(-1, "Cannot create configuration with current raid settings.");
    freshPdRequest_->buildPdList();

    ArrayList<uint8_t>* rawConfigurable = nullptr;
    r = freshPdRequest_->getConfigurableRaidLevelList(&rawConfigurable, 0);
    std::unique_ptr<ArrayList<uint8_t>> configurable(rawConfigurable);
    if (r != 0) {
        freshPdRequest_.reset();
        return setStatus(r, "");
    }
    if (configurable == nullptr) {
        freshPdRequest_.reset();
        return setStatus(30, "");
    }
    // A level can pass the adapter's list above and still fail here, because this list comes from
    // the request and not from the controller's general abilities.
    if (!listHas(configurable.get(), raidLevel_)) {
        freshPdRequest_.reset();
        handleOuput(-1, "Operation not possible for the RAID level/Drives specified.");
        return -1;
    }
    freshPdRequest_->setRaidLevel(raidLevel_);

    uint8_t minPd = 0, maxPd = 0;
    r = adapter->getMinPdPerSpan(&minPd, raidLevel_);
    debugLog(4, "getMinPdPerSpan return code is %d minPdPerSpan is %d for raidlevel %d ", r, minPd, raidLevel_);
    if (r != 0) {
        freshPdRequest_.reset();
        return r;
    }
    r = adapter->getMaxPdPerSpan(&maxPd, raidLevel_);
    debugLog(4, "getMaxPdPerSpan return code is %d maxPdPerSpan is %d for raidlevel %d", r, maxPd, raidLevel_);
    if (r != 0) {
        freshPdRequest_.reset();
        return r;
    }
    // Both limits are inclusive: with a minimum of 3, two drives are refused and three pass. As
    // maxPd is one byte, n is at most 255 afterwards and the cast for setPdsPerSpan cannot cut it.
    if (n < minPd || n > maxPd) {
        freshPdRequest_.reset();
        char text[150];
        std::snprintf(text, sizeof(text), "Cannot create configuration with %d drives", n);
        return setStatus(-1, text);
    }
    freshPdRequest_->setPdsPerSpan(static_cast<uint8_t>(n));
    SpanListsPtr spans(new SpanPdLists(1));
    *freshPdRequest_->getSpanPdLists() = spans.get();
    // The request refers to spans: it goes first on every way out.
    auto fail = [&](int code, const std::string& text) {
        freshPdRequest_.reset();
        return setStatus(code, text);
    };

    const bool sed = options.count(TOKEN_SED) != 0, force = options.count(TOKEN_FORCE) != 0;
    uint16_t userBlockSize = 0;
    // Builds the request's own span lists drive by drive from the user's lists. The first drive
    // that fails a test ends the whole creation, so no span is silently shortened.
    for (uint16_t s = 0; s < user->getCount(); ++s) {
        ArrayList<PhysicalDevice*>* source = user->get(s);
        if (source == nullptr || source->getCount() == 0) return fail(-1, "Invalid PDs specified");
        std::unique_ptr<ArrayList<PhysicalDevice*>> span(new ArrayList<PhysicalDevice*>(source->getCount()));
        uint16_t b0 = 0;
        source->get(0)->getBlockSize(&b0);
        // The first drive of the first span sets the size for the whole VD. If span 0 holds
        // 512-byte drives and span 1 begins with a 4096-byte one, that drive is refused even
        // though it matches its own span.
        if (s == 0) userBlockSize = b0;
        for (uint16_t k = 0; k < source->getCount(); ++k) {
            PhysicalDevice* pd = source->get(k);
            uint16_t secured = 0, blockSize = 0;
            pd->getPDSecuredState(&secured);
            pd->getBlockSize(&blockSize);
            if (blockSize != b0 || blockSize != userBlockSize)
                return fail(-1, "Cannot create configuration with drives of different block size.");
            if (wantPi) {
                uint16_t eligible = 0;
                // A failed query counts as not eligible.
                if (pd->isPDPIEligibile(&eligible) != 0 || eligible == 0)
                    return fail(-1, "One or more drives are not " + dataProtectionWord() + " capable.");
            }
            if (freshPdRequest_->isPdUsable(pd) == 1 && freshPdRequest_->canAddPdToSpan(pd) == 1) {
                // A drive in the secured state is taken only when the command asks for SED or
                // carries the force option.
                if (secured == 1 && !sed && !force) return fail(-1, message(40));
                span->add(pd);
            } else {
                return fail(-1, "Invalid PDs specified");
            }
        }
        // Until this point the unique_ptr frees the span if a drive is refused.
        spans->add(span.release());
    }
    if (spans->getCount() != user->getCount())
        return fail(-1, "Some of the specified drives cannot be used for configuration");
    // Drives are spun up only after they have passed the tests above, so a refused selection does
    // not wake them.
    r = SpinUpDrives(user);
    debugLog(4, "SpinUpDrives return code is %d", r);
    if (r != 0) {
        freshPdRequest_.reset();
        return r;
    }
    // The error was recorded by getPropertiesFromKeyval and is reported only now, so problems with
    // the drives are answered first.
    if (stripSizeError_ != 0) return fail(stripSizeError_, "Un-supported strip size");

    // Sizes convert with the block size of the user's drives (drives of one VD share it).
    const uint16_t b1 = userBlockSize;
    UnCfgdVdOnFreshPd* request = freshPdRequest_.get();
    // Without a usable strip size the request keeps the one it already has.
    if (stripSize_ != kStripNone) request->setStripeSizeExp(stripSize_);
    request->setWritePolicy(writePolicy_);
    request->setReadPolicy(readPolicy_);
    request->setIoPolicy(ioPolicy_);
    request->setAlwaysWriteBack(alwaysWriteBack_);
    request->setDiskCachePolicy(diskCachePolicy_);
    if (KeyValue* name = options.get(TOKEN_NAME, nameIndex_)) request->setName(name->getValueRef());
    // Moves on even when this VD has no name, so the next creation takes the next name in the
    // command.
    ++nameIndex_;
    request->setNonShared(nonShared_);
    if ((r = applySsdWriteCacheRule(request)) != 0) {
        freshPdRequest_.reset();
        return r;
    }
    request->setEncryptionType(sed ? 1 : 0);

    uint64_t available = 0;
    BusyWatch watch;
    if (watch(request->getAvailableSize(&available)) != 0 || available == 0)
        return watch.seen() ? fail(cpaccess::kControllerBusy, "") : fail(-1, "Invalid number of drives specified");
    uint64_t size = available;
    if (KeyValue* first = options.get(TOKEN_SIZE, 0)) {
        size = static_cast<uint64_t>(first->getInt64Value());
        // The typed size counts 512-byte units and available counts drive blocks. With 4096-byte
        // drives the divisor is 8, so 8000000 becomes 1000000; with 512-byte drives it is 1. The
        // guard avoids a division by zero when the block size is below 512, for example when it
        // stayed 0.
        if (b1 / 512 != 0) size /= (b1 / 512);
        if (size > available) return fail(13, "Insufficient space.");
    }
    request->setSize(size);
    uint64_t valid = size;
    // The requested size is already in the request here. If no valid size can be obtained, that
    // requested size is kept.
    if (request->getValidVdSize(&valid) != 0) valid = size;
    request->setSize(valid);
    debugLog(4, "VdSize user given is %lld and valid VdSize is %lld", static_cast<long long>(size),
             static_cast<long long>(valid));

    // The order matters: readCreationFlags supplies the capabilities tested by the steps after it,
    // and the chain stops at the first failure, leaving its status in r.
    if ((r = readCreationFlags(controller)) != 0 || (r = applyPowerSaving(request)) != 0 ||
        (r = applyEmulation(request, options, "Controller does not support ForceEmulation on Drives ")) != 0 ||
        (r = applyBypassPiUnmap(request, options)) != 0) {
        freshPdRequest_.reset();
        return r;
    }
    if ((r = applySpares(request, controller, cmd, b1)) != 0) {
        freshPdRequest_.reset();
        return r;
    }

    // The status is not returned at once, because the id must still be copied and the request
    // dropped whether or not the commit succeeded.
    r = model->commitConfig(request);
    debugLog(4, "commitConfig returns %d", r);
    VdId* id = nullptr;
    request->getVdId(&id);
    uint16_t target = 0;
    bool hasId = id != nullptr;
    // The id comes from the request, so the target and the copy are taken before the request is
    // reset below.
    if (hasId) {
        target = id->getTargetId();
        if (out != nullptr) *out = copyVdId(id);
    }
    spareList_ = nullptr;
    freshPdRequest_.reset();
    spans.reset();
    // Without an id the record was never sent; a busy controller is no refusal of it.
    if (out != nullptr && !hasId) return setStatus(r == cpaccess::kControllerBusy ? r : 3, "");
    // The cache pool step needs the target of a VD that was really created. If it fails the VD
    // still exists and out is already filled, so -3 marks this partial result apart from a failed
    // commit.
    if (r == 0 && out != nullptr && options.count(TOKEN_CACHEVD) != 0) {
        int a = associateVDToCachePool(controller, static_cast<uint8_t>(target));
        debugLog(4, "associateVDToCachePool returns %d", a);
        if (a != 0) r = -3;
    }
    return setStatus(r, "");
}
