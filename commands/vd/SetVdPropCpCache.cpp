// The cache and access-policy blocks of the property processor.
#include <cstring>

#include "command/KeyValueQuery.h"
#include "commands/vd/SetVdPropCp.h"
#include "dispatch/ControllerAccess.h"
#include "dispatch/RaidCpAccess.h"
#include "document/Resource.h"
#include "firmware/DcmdOpcodes.h"
#include "firmware/LdRecords.h"
#include "log/DebugLog.h"
#include "model/Adapter.h"
#include "model/PhysicalDevice.h"
#include "model/RaidManager.h"
#include "model/VirtualDisk.h"

namespace {

// Default cache policy bits.
const uint8_t kWriteBack = 0x01, kReadAhead = 0x04, kReadAhead2 = 0x08, kAlwaysWriteBack = 0x10, kCachedIo = 0x60;
// Allowed-operations bit of the shared and exclusive host access.
const uint32_t kHostAccessAllowed = 27;

}  // namespace

SetVdPropCp::Next SetVdPropCp::writeCache(Walk& w) {
    const int32_t value = firstValue(w, TOKEN_WRITE_CACHE);
    const char* asked = value == TOKEN_WB ? "WB" : value == TOKEN_FWB ? "FWB" : value == TOKEN_AWB ? "AWB" : "WT";
    uint8_t changeable = 0;
    const int32_t code = w.adapter->isWritePolicy(&changeable);
    if (code != 0 || changeable == 0) {
        debugLog(4, "retVal= %d, supportwrtPolicy= %d", code, changeable);
        int status = -1;
        std::string text = Resource::getInstance()->getMessage(82);
        if (code != 0) {
            text = getfwerrordescription(code);
            status = code;
            if (text.empty()) {
                status = -1;
                text = "Failed to set write cache policy";
            }
        }
        w.last = status;
        row(w, "wrCache", asked, status, text);
        w.failure = true;
        w.description.clear();
        return NextKey;
    }
    const std::string setFallback = "Failed to set Cache Policy";
    if (value == TOKEN_WB) {
        const uint8_t policy = static_cast<uint8_t>((w.policy & 0xEE) | kWriteBack);
        const int32_t set = w.vd->setdefaultCachePolicy(policy);
        if (set != 0) return failed(w, "wrCache", "WB", set, setFallback), NextKey;
        const int32_t written = w.vd->endUpdate();
        if (written != 0 && written != 116)
            return failed(w, "wrCache", "WB", written, Resource::getInstance()->getMessage(74)), NextKey;
        // What the drive runs now: write-back may stay off (no battery, for one).
        VX_LD_PROPERTIES now;
        std::memset(&now, 0, sizeof(now));
        DcmdMbox mbox;
        mbox.b[0] = w.ld;
        const int32_t read = raidcp::sendDcmd(w.cp, VX_DCMD_LD_GET_PROPERTIES, mbox, &now, sizeof(now));
        // The policy is written: a read that stays busy after it leaves the write's answer, with no
        // notice taken from a record it did not fill.
        if (read != 0 && read != cpaccess::kControllerBusy)
            return failed(w, "wrCache", "WB", read, message(71, w.objectWord)), NextKey;
        if (read == 0 && (now.currentCachePolicy & kWriteBack) == 0) w.wtNotice = true;
        const std::string text = getfwerrordescription(written);
        row(w, "wrCache", "WB", written, text);
        w.description = text;
        w.last = 0;
        return NextKey;
    }
    if (value == TOKEN_FWB || value == TOKEN_AWB) {
        stageAndWrite(w, "wrCache", "AWB", w.vd->setdefaultCachePolicy(w.policy | kWriteBack | kAlwaysWriteBack),
                      setFallback, message(72, w.objectWord));
        return NextKey;
    }
    stageAndWrite(w, "wrCache", "WT", w.vd->setdefaultCachePolicy(w.policy & 0xEE), setFallback,
                  message(72, w.objectWord));
    return NextKey;
}

SetVdPropCp::Next SetVdPropCp::hostAccess(Walk& w) {
    uint8_t nodes = 0;
    w.adapter->getMaxHANodes(&nodes);
    if (nodes <= 1)
        return refused(w, "HostAccess", "", "This feature is not supported on this Controller", false), NextKey;
    // Zero unless the controller fills it: a controller that does not validate allows nothing.
    uint8_t allowed[4] = {};
    const int32_t code = w.vd->getVdAllowedOps(allowed);
    if (code != 0) {
        refused(w, "HostAccess", "", "Fail to Get VD Allowed operation", false);
        w.last = code;
        return NextKey;
    }
    if ((allowed[kHostAccessAllowed / 8] & (1u << (kHostAccessAllowed % 8))) == 0)
        return refused(w, "HostAccess", "", "SharedAccess/ExclusiveAccess option not Allowed", false), NextKey;
    const bool exclusive = firstValue(w, TOKEN_HOSTACCESS) == TOKEN_NONSHARED;
    const std::string fallback = "Failed to set Host Access Policy";
    stageAndWrite(w, "HostAccess", exclusive ? "ExclusiveAccess" : "SharedAccess",
                  w.vd->setNonShared(exclusive ? 1 : 0), fallback, fallback);
    return NextKey;
}

SetVdPropCp::Next SetVdPropCp::readCache(Walk& w) {
    const bool ra = firstValue(w, TOKEN_RC) == TOKEN_RA;
    const uint8_t policy = static_cast<uint8_t>((w.policy & ~(kReadAhead | kReadAhead2)) | (ra ? kReadAhead : 0));
    const std::string fallback = "Failed to set Cache Policy";
    stageAndWrite(w, "rdCache", ra ? "RA" : "NoRA", w.vd->setdefaultCachePolicy(policy), fallback, fallback);
    return NextKey;
}

SetVdPropCp::Next SetVdPropCp::ioPolicy(Walk& w) {
    const bool cached = firstValue(w, TOKEN_IOPOLICY) == TOKEN_CIO;
    const uint8_t policy = static_cast<uint8_t>(cached ? (w.policy | kCachedIo) : (w.policy & ~kCachedIo));
    const std::string fallback = "Failed to set Cache Policy";
    stageAndWrite(w, "IoPolicy", cached ? "Cached" : "Direct", w.vd->setdefaultCachePolicy(policy), fallback, fallback);
    return NextKey;
}

SetVdPropCp::Next SetVdPropCp::accessPolicy(Walk& w) {
    const int32_t value = firstValue(w, TOKEN_ACCPOLICY);
    const std::string setFallback = "Failed to set Access Policy";
    const std::string writeFallback = message(72, w.objectWord);
    if (value != TOKEN_RMV_BLKD) {
        const uint8_t policy = value == TOKEN_ACCESS_BLK ? 3 : value == TOKEN_ACCESS_RO ? 2 : 0;
        const char* text = policy == 3 ? "Blocked" : policy == 2 ? "RO" : "RW";
        stageAndWrite(w, "AccPolicy", text, w.vd->setAccessPolicy(policy), setFallback, writeFallback);
        return NextKey;
    }
    uint8_t status = 0, configured = 0, current = 0;
    w.vd->getAccessPolicyStatus(&status);
    w.vd->getAccessPolicy(&configured);
    w.vd->getCurrentAccessPolicy(&current);
    // Only a drive that runs blocked without being configured so.
    if (configured == 3 || current != 3 || status != 1)
        return refused(w, "AccPolicy", "RmvBlkd", message(73, w.objectWord), false), NextKey;
    stageAndWrite(w, "AccPolicy", "RmvBlkd", w.vd->setRemoveBlockedAccess(0), setFallback, writeFallback);
    return NextKey;
}

SetVdPropCp::Next SetVdPropCp::pdCache(Walk& w) {
    const int32_t value = firstValue(w, TOKEN_PDCACHE);
    const std::string setFallback = "Failed to set PDCache Policy";
    if (value == TOKEN_ON || value == TOKEN_OFF) {
        uint8_t blocked = 0;
        int32_t code = w.adapter->isBlockSSDWriteCacheChange(&blocked);
        if (code != 0) return failed(w, "PdCac", "", code, setFallback), NextKey;
        if (blocked) {
            ArrayList<PhysicalDevice*> drives(32);
            code = w.model->getPdListInLd(&drives, w.ld);
            if (code != 0) return failed(w, "PdCac", "", code, setFallback), NextKey;
            for (uint16_t i = 0; i < drives.getCount(); ++i) {
                uint8_t type = 255;
                if (drives.get(i) != nullptr) drives.get(i)->getPhyDeviceType(&type);
                if (type == 1) return refused(w, "PdCac", "", "SSD Physical drive is present"), NextKey;
            }
        }
        const bool on = value == TOKEN_ON;
        stageAndWrite(w, "PdCac", on ? "On" : "Off", w.vd->setDiskCachePolicy(on ? 1 : 2), setFallback,
                      "Failed to set VD Property");
        return NextKey;
    }
    stageAndWrite(w, "PdCac", "Default", w.vd->setDiskCachePolicy(0), setFallback,
                  Resource::getInstance()->getMessage(74));
    return NextKey;
}
