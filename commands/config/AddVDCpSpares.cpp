// VD creation: dedicated hot spares of the SPARES clause and the smallest size a new VD may have.
#include <cstdio>
#include <memory>

#include "command/CmdObject.h"
#include "command/KeyValueQuery.h"
#include "command/TokenIds.h"
#include "commands/config/AddVDCp.h"
#include "document/Resource.h"
#include "log/DebugLog.h"
#include "model/Adapter.h"
#include "model/Array.h"
#include "model/EnclSlotId.h"
#include "model/PhysicalDevice.h"
#include "model/RaidManager.h"
#include "model/Span.h"
#include "model/UnConfiguredVd.h"
#include "model/VirtualDisk.h"

namespace {

// Turns the drives of the SPARES clause into dedicated hot spares and refuses a VD size that is
// too small. Spares take two passes over the same command: applySpares has
// validatenCreateSpareList check the drives and add them to the request's list, and setHSP later
// assigns them to the arrays of a VD. Both find the spares behind the user's data drives, at index
// userDriveCount_ and up, so that count must be set first. Errors leave through setStatus.
std::string message(uint32_t id) { return Resource::getInstance()->getMessage(id); }

}  // namespace

// Returns 0 at once when no positive count is given. With userDriveCount_ 4 and a count of 2, the
// spares are entries 4 and 5 of the slot and enclosure lists.
int AddVDCp::validatenCreateSpareList(CpController*, CmdObject* cmd, uint16_t blockSize) {
    debugLog(3, "Entering AddVDCp::validatenCreateSpareList");
    KeyValueQuery options(cmd->getKeyValueList());
    KeyValue* count = options.get(TOKEN_HOTSPARE, 0);
    const int n = count != nullptr ? count->getSIntValue() : 0;
    if (n <= 0) return 0;
    // Stored before the drives are checked, because the loop below counts up to it and applySpares
    // hands it to the request.
    spareOption_ = static_cast<uint8_t>(n);
    RaidManager* model = currentRaidManager;
    for (uint32_t i = 0; i < spareOption_; ++i) {
        KeyValue* slot = options.get(TOKEN_OBJ_PD, static_cast<uint32_t>(userDriveCount_) + i);
        KeyValue* encl = options.get(TOKEN_OBJ_ENCLOSURE, static_cast<uint32_t>(userDriveCount_) + i);
        if (slot == nullptr || encl == nullptr || model == nullptr) return setStatus(-1, "Invalid PDs specified");
        debugLog(4, "enclId is %d slotId is %d", encl->getUShortValue(), slot->getUShortValue());
        EnclSlotId address(encl->getUShortValue(), static_cast<uint8_t>(slot->getUShortValue()));
        PhysicalDevice* pd = model->getPd(&address);
        if (pd == nullptr) return setStatus(-1, "Invalid PDs specified");
        uint8_t configurable = 0;
        // A failed query counts as not configurable, and just the exact answer 1 lets the drive
        // pass.
        if (pd->isConfigurable(&configurable) != 0) configurable = 0;
        debugLog(4, "PD FW state is %d", configurable);
        if (configurable != 1) return setStatus(-1, message(24));
        uint16_t own = 0;
        pd->getBlockSize(&own);
        if (own != blockSize) {
            debugLog(4, "blockSizeOfPd is %d blockSizeOfVd is %d", own, blockSize);
            return setStatus(-1, message(27));
        }
        // The list comes from applySpares, which must fetch it before this call. The test sits
        // behind the drive checks, so a bad drive is reported with its own message first.
        if (spareList_ == nullptr) return setStatus(-1, "");
        spareList_->add(pd);
    }
    return 0;
}

int AddVDCp::applySpares(UnConfiguredVd* request, CpController* controller, CmdObject* cmd, uint16_t blockSize) {
    KeyValueQuery options(cmd->getKeyValueList());
    // Only the first VD of a command gets the spares.
    if (options.count(TOKEN_HOTSPARE) == 0 || spareOption_ != 0) return 0;
    // Has to come before the validation, which adds the accepted drives to this list.
    request->getPdList(&spareList_);
    int r = validatenCreateSpareList(controller, cmd, blockSize);
    if (r != 0) {
        spareList_ = nullptr;
        return r;
    }
    // Reached only when every spare passed, so the request never gets a count for a refused list.
    request->setHotSpareOption(spareOption_);
    return 0;
}

int AddVDCp::validateUserGivenSize(CpController*, CmdObject*, uint64_t blocks512, uint16_t drives, uint8_t) {
    debugLog(3, "Enter AddVDCp::validateUserGivenSize, input userGivenSizeInBlock: %lld, numDrives: %d",
             static_cast<long long>(blocks512), drives);
    Adapter* adapter = nullptr;
    // A missing model gives -1 and so leaves by the same path as a failed getAdapter.
    int32_t status = currentRaidManager != nullptr ? currentRaidManager->getAdapter(&adapter) : -1;
    if (status != 0) {
        debugLog(3, "Exit validateUserGivenSize as getAdapter returned %d", status);
        return setStatus(-1, "");
    }
    if (adapter == nullptr) {
        debugLog(3, "Exit validateUserGivenSize as ptrAdp is NULL");
        return setStatus(-1, "");
    }
    uint8_t maxStrip = 0;
    if ((status = adapter->getMaxStrpSz(&maxStrip)) != 0) {
        debugLog(3, "Exit validateUserGivenSize as getMaxStrpSz returned %d", status);
        return setStatus(-1, "");
    }
    // A remaining size is a count of 512-byte blocks like any other.
    const uint64_t kb = blocks512 / 2;
    // Two blocks make one KB: 2097152 blocks give 1048576 KB, and an odd last block is dropped.
    debugLog(4, "sizeInKB = %lld, numDrives = %d", static_cast<long long>(kb), drives);
    // Zero means the size is accepted, despite the name; any other answer ends in the error text
    // below.
    if (UnConfiguredVd::isGreaterThanMinVdSize(kb, static_cast<uint8_t>(drives), raidLevel_, maxStrip,
                                               static_cast<uint8_t>(spanCount_)) == 0) {
        debugLog(3, "Exit validateUserGivenSize return value %d", 0);
        return 0;
    }
    const char* vd = Resource::getInstance()->getTerm(Resource::TERM_VD);
    char text[200];
    std::snprintf(text, sizeof(text), "Operation add %s failed due to invalid %s size", vd, vd);
    debugLog(3, "Exit AddVDCp::validateUserGivenSize %s", text);
    return setStatus(-1, text);
}

// Works from the command again instead of spareList_, and looks the drives up after the refresh.
// Without a VD id the array list stays empty and block sizes are not compared.
int AddVDCp::setHSP(CpController*, VdId* vdId, CmdObject* cmd) {
    debugLog(3, "Entering AddVDCp::setHSP");
    KeyValueQuery options(cmd->getKeyValueList());
    KeyValue* count = options.get(TOKEN_HOTSPARE, 0);
    const int n = count != nullptr ? count->getSIntValue() : 0;
    if (n <= 0) return 0;
    debugLog(4, "Calling Raid Manager init");
    RaidManager* model = currentRaidManager;
    if (model == nullptr) return setStatus(-1, "");
    model->refresh();
    ArrayList<Array*> arrays(4);
    uint16_t vdBlockSize = 0xFFFF;
    // Collects one array for each span, so a VD with two spans hands two arrays to makeSpare. The
    // block size is read here for the comparison in the loop below.
    if (vdId != nullptr) {
        VirtualDisk* vd = nullptr;
        int32_t status = model->getVd(vdId, &vd);
        debugLog(4, "getVd return status is %d", status);
        if (status != 0) return setStatus(status, "");
        if (vd == nullptr) return setStatus(3, "");
        ArrayList<Span*>* spans = nullptr;
        status = vd->getSpanList(&spans);
        debugLog(4, "getSpanList return status is %d", status);
        if (status != 0) return setStatus(status, "");
        if (spans == nullptr) return setStatus(3, "");
        for (uint16_t i = 0; i < spans->getCount(); ++i) {
            Array* array = nullptr;
            status = spans->get(i) != nullptr ? spans->get(i)->getArray(&array) : 3;
            debugLog(4, "getArray return status is %d", status);
            if (status != 0) return setStatus(status, "");
            if (array == nullptr) return setStatus(3, "");
            arrays.add(array);
        }
        vd->getBlockSizeOfVd(&vdBlockSize);
    }
    int32_t last = 0;
    for (int j = 0; j < n; ++j) {
        KeyValue* slot = options.get(TOKEN_OBJ_PD, static_cast<uint32_t>(userDriveCount_ + j));
        KeyValue* encl = options.get(TOKEN_OBJ_ENCLOSURE, static_cast<uint32_t>(userDriveCount_ + j));
        // Missing entries end the loop without an error of their own; the result is then the
        // status of the last makeSpare, or 0 if none ran.
        if (slot == nullptr || encl == nullptr) break;
        debugLog(4, "enclId is %d slotId is %d", encl->getUShortValue(), slot->getUCharValue());
        EnclSlotId address(encl->getUShortValue(), slot->getUCharValue());
        PhysicalDevice* pd = model->getPd(&address);
        if (pd == nullptr) {
            debugLog(4, "pdPtr is NULL");
            break;
        }
        uint16_t state = 0;
        pd->getFwState(&state);
        debugLog(4, "PD FW state is %d", state);
        if (state == 128 || state == 130 || state == 144) return setStatus(-1, message(26));
        uint16_t own = 0;
        pd->getBlockSize(&own);
        if (vdId != nullptr && own != vdBlockSize) {
            debugLog(4, "blockSizeOfPd is %d blockSizeOfVd is %d", own, vdBlockSize);
            // A block size mismatch answers -2 here, while validatenCreateSpareList answers -1 for
            // it.
            return setStatus(-2, message(27));
        }
        // Drives are assigned one by one, and the first failure stops the loop. Spares made before
        // it are not taken back here.
        last = pd->makeSpare(&arrays, 1, 0);
        debugLog(4, "makeSpare return status is %d", last);
        if (last != 0) break;
    }
    return last;
}
