// One overview row per controller: the health summary of a RAID-family controller and the
// identity of an IT or IR3 adapter.
#include <cstdio>
#include <cstring>
#include <string>

#include "access/Controller.h"
#include "access/ControllerId.h"
#include "access/QuarrixItDp.h"
#include "access/QxItCddp.h"
#include "access/QxItCtrlId.h"
#include "commands/common/ITUtils.h"
#include "commands/common/ItChipModels.h"
#include "commands/system/OverviewWords.h"
#include "commands/system/ShowSystemCp.h"
#include "dispatch/ControllerAccess.h"
#include "dispatch/CpController.h"
#include "dispatch/CpControllerMgmt.h"
#include "dispatch/RaidCpAccess.h"
#include "document/OemTerminology.h"
#include "firmware/Battery.h"
#include "firmware/FwStatus.h"
#include "log/DebugLog.h"
#include "model/Adapter.h"
#include "model/Array.h"
#include "model/DiskGroup.h"
#include "model/RaidManager.h"
#include "model/VirtualDisk.h"

namespace {

const uint8_t kCtrlCmdType = 1;
const uint8_t kGetCtrlInfo = 0;
const uint8_t kGetPciInfo = 11;
const uint32_t kCtrlInfoSize = 2464;
const uint32_t kPciInfoSize = 112;
const uint32_t kPage5Size = 32;
const size_t kBoardNameAt = 1344;
const size_t kBoardNameSize = 16;
const size_t kModelNameSize = 90;

uint16_t u16At(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

uint32_t u32At(const uint8_t* p) {
    uint32_t v;
    std::memcpy(&v, p, sizeof(v));
    return v;
}

const size_t kPortCountAt = 111;
const size_t kProductNameSize = 80;

// The product name with its blanks left out.
std::string modelText(const std::string& name) {
    std::string joined;
    for (char ch : name.substr(0, kModelNameSize - 1))
        if (ch != ' ') joined += ch;
    return joined;
}

// The identity columns of an adapter's row from its controller-information record; without a
// PCI address text the row has no address.
void fillItRow(json::Object& row, const uint8_t* info, uint8_t phys, const std::string& pciAddress) {
    const char* board = reinterpret_cast<const char*>(info + kBoardNameAt);
    row["Model"] = json::String(std::string(board, strnlen(board, kBoardNameSize)));
    row["AdapterType"] = json::String(" " + itchip::adapterType(info, phys));
    const char* const idNames[] = {"VendId", "DevId", "SubVendId", "SubDevId"};
    for (int k = 0; k < 4; ++k) row[idNames[k]] = json::Integer(u16At(info + 2 * k), json::kIntHex);
    if (!pciAddress.empty()) row["PCI Address"] = json::String(pciAddress);
}

std::string pciAddressText(uint32_t domain, uint32_t bus, uint8_t device, uint8_t function) {
    char text[64];
    snprintf(text, sizeof(text), "%02x:%02x:%02x:%02x", domain, bus, device, function);
    return text;
}

// The row of a controller sent nothing for its numbering: what its detection read. The one whose
// identity read failed is marked failed: a RAID controller by its health, and by its model where
// its detection read nothing, as an adapter is.
json::Object detectedRow(bool raidFamily, CpController* wrapper, bool failed) {
    json::Object row;
    row["Ctl"] = json::Integer(raidcp::ctrlIndex(wrapper));
    Controller* c = wrapper->getController();
    ControllerId* id = c != nullptr ? c->getControllerId() : nullptr;
    const bool detected = id != nullptr && id->getDetectedInfo().size() >= kCtrlInfoSize;
    if (detected) {
        const uint8_t* info = id->getDetectedInfo().data();
        QxItCtrlId* itId = dynamic_cast<QxItCtrlId*>(id);
        if (raidFamily) {
            const char* name = reinterpret_cast<const char*>(info + kBoardNameAt);
            row["Model"] = json::String(modelText(std::string(name, strnlen(name, kProductNameSize))));
            row["Ports"] = json::Integer(info[kPortCountAt]);
        } else if (itId != nullptr) {
            fillItRow(row, info, info[kPortCountAt],
                      itId->locationRead()
                          ? pciAddressText(itId->getDomain(), itId->getBus(), itId->getDevice(), itId->getFunction())
                          : std::string());
        }
    }
    if (failed && raidFamily) row["Hlth"] = json::String("Fld");
    if (failed && (!raidFamily || !detected)) row["Model"] = json::String("Failed");
    return row;
}

// The module state under the OEM terminology, from the status word's bits.
const char* oemBatteryWord(Adapter* adapter) {
    VX_BBU_STATUS status;
    std::memset(&status, 0, sizeof(status));
    const bool read = adapter->getBbuStatus(reinterpret_cast<uint8_t*>(&status)) == 0;
    return overview::oemBatteryWord(read, status.fwStatus);
}

}  // namespace

int ShowSystemCp::GetBasicCtrlInfo(unsigned char ctrlType, CpController* controller, json::Array& rows) {
    debugLog(3, "Entering ShowSystemCp::GetBasicCtrlInfo isVxController=%d ctrlType=%d", isVxController, ctrlType);
    json::Object row;
    int result = 0;
    // A controller whose identity read failed, or whose number that leaves uncertain, keeps its
    // number with what its detection read; the read's status is its result.
    Controller* c = controller->getController();
    if (const int32_t refused = ctrlMgmt->numberingRefusal(c, nullptr)) {
        const bool raidFamily = isVxController != 0;
        isVxController = 0;
        rows.append(detectedRow(raidFamily, controller, cpaccess::identityReadStatus(c) != 0));
        return refused;
    }
    if (isVxController) {
        isVxController = 0;
        result = GetCtrlInfo(controller, row);
        if (result != 0) return result;
    } else if (ctrltype::isItFamilyTag(ctrlType)) {
        // An adapter whose own read failed keeps its row, marked failed as at its discovery.
        result = GetITCtrlInfo(ctrlType, controller, row);
        if (result != 0) {
            rows.append(detectedRow(false, controller, true));
            return result;
        }
    }
    if (!row.empty()) rows.append(row);
    debugLog(3, "Entering ShowSystemCp::GetBasicCtrlInfo - Exiting - retVal:%d", result);
    return result;
}

int ShowSystemCp::GetCtrlInfo(CpController* controller, json::Object& row) {
    const uint8_t index = raidcp::ctrlIndex(controller);
    debugLog(3, "Entering ShowSystemCp::GetCtrlInfo");
    RaidManager* rm = raidcp::modelOf(controller);
    if (rm == nullptr) return -1;
    ArrayList<DiskGroup*>* groups = nullptr;
    Adapter* adapter = nullptr;
    // The snapshot the row is built from; a busy controller keeps its status, so that the overview
    // answers busy.
    int32_t status = rm->refresh();
    if (status != 0) return status;
    if (rm->getDiskGroupList(&groups) != 0 || groups == nullptr) return -1;
    if (rm->getAdapter(&adapter) != 0 || adapter == nullptr) return -1;
    row["Ctl"] = json::Integer(index);

    std::string name;
    status = adapter->getProductName(&name);
    if (status != 0) return status;
    row["Model"] = json::String(modelText(name));

    uint8_t ports = 0;
    status = adapter->getPortCount(&ports);
    if (status != 0) return status;
    row["Ports"] = json::Integer(ports);
    uint16_t pdCount = 0;
    status = adapter->getPdCount(&pdCount);
    if (status != 0) return status;

    uint8_t notOptimal = 0, epdGroups = 0;
    for (uint8_t i = 0; i < groups->getCount(); ++i) {
        DiskGroup* group = groups->get(i);
        if (group == nullptr) continue;
        uint8_t optimal = 1;
        if (group->areAllVdsOptimal(&optimal) == 0 && !optimal) ++notOptimal;
        ArrayList<Array*>* arrays = nullptr;
        status = group->getArrayList(&arrays);
        debugLog(4, "getArrayList returns %d", status);
        if (status != 0) return status;
        ArrayList<VirtualDisk*>* vds = nullptr;
        if (arrays != nullptr && arrays->getCount() > 0 && arrays->get(0) != nullptr &&
            arrays->get(0)->getVdList(&vds) == 0 && vds != nullptr && vds->getCount() > 0 && vds->get(0) != nullptr &&
            vds->get(0)->isVolumeEPD())
            ++epdGroups;
    }
    row["PDs"] = json::Integer(pdCount);
    row["DGs"] = json::Integer(static_cast<long>(groups->getCount()) - epdGroups);
    row["DNOpt"] = json::Integer(notOptimal);
    uint16_t vdCount = 0;
    status = adapter->getVdCount(&vdCount);
    if (status != 0) return status;
    row["VDs"] = json::Integer(static_cast<long>(vdCount) - epdGroups);
    uint16_t nonOptimalVds = 0;
    status = rm->getNonOptVdCount(&nonOptimalVds);
    if (status != 0) return status;
    row["VNOpt"] = json::Integer(nonOptimalVds);

    uint8_t state = 1;
    status = adapter->getBatteryState(&state);
    if (status != 0) return status;
    // A module whose status read failed is not shown as one that is not fitted.
    uint8_t present = 0;
    status = adapter->isBBUPresent(&present);
    if (status != 0 && status != VX_STAT_NOT_PRESENT) return status;
    if (!present) {
        row["BBU"] = json::String("N/A");
    } else if (isOemTerminology()) {
        row["BBU"] = json::String(oemBatteryWord(adapter));
    } else {
        status = adapter->getBatteryState(&state);
        if (status != 0) return status;
        if (const char* word = overview::batteryWord(state)) row["BBU"] = json::String(word);
    }

    row["sPR"] = json::String(adapter->getPrMode() == 2 ? "Off" : "On");
    uint32_t unconfSpinDown = 0, hsSpinDownDisabled = 0;
    uint8_t vdPowerSaving = 0;
    if ((status = adapter->getEnableSpinDnUnconfState(&unconfSpinDown)) != 0) return status;
    if ((status = adapter->getDisableSpinDnHSState(&hsSpinDownDisabled)) != 0) return status;
    if ((status = adapter->isPsSupportedOnVDs(&vdPowerSaving)) != 0) return status;
    row["DS"] =
        json::String(overview::dimmerSwitchWord(unconfSpinDown != 0, hsSpinDownDisabled == 0, vdPowerSaving != 0));
    uint8_t emergency = 0;
    if ((status = adapter->isSupportEmergencySpares(&emergency)) != 0) return status;
    row["EHS"] = json::String(emergency ? "Y" : "N");
    // A health that could not be worked out ends the row, as every other read of it does.
    uint8_t health = 0;
    if ((status = rm->getControllerStatus(&health)) != 0) return status;
    row["Hlth"] = json::String(overview::healthWord(health));
    return 0;
}

int ShowSystemCp::GetITCtrlInfo(unsigned char ctrlType, CpController* controller, json::Object& row) {
    Controller* c = controller != nullptr ? controller->getController() : nullptr;
    QxItCtrlId* id = c != nullptr ? dynamic_cast<QxItCtrlId*>(c->getControllerId()) : nullptr;
    const uint32_t libCtrlId = id != nullptr ? id->getLibCtrlId() : 0;
    debugLog(3, "Entering ShowSystemCp::GetITCtrlInfo");
    // No column comes from a record its read did not fill: the first failed read fails the row.
    itRowRead = nullptr;
    uint8_t info[kCtrlInfoSize] = {0};
    QuarrixItDp* dp = QuarrixItDp::getInstance(ctrlType);
    int32_t status = dp != nullptr ? dp->sendLibCommand(kCtrlCmdType, kGetCtrlInfo, libCtrlId, info, sizeof(info)) : -1;
    if (status != 0) {
        itRowRead = QxItCddp::failedRead(info, ctrlType, status);
        return status;
    }
    uint8_t page5[kPage5Size] = {0};
    status = ITUtils::GetManufacturingPage5(ctrlType, libCtrlId, page5);
    if (status != 0) {
        itRowRead = "manufacturing page 5 read";
        return status;
    }
    uint8_t pci[kPciInfoSize] = {0};
    status = getITPciInfo(ctrlType, libCtrlId, pci);
    if (status != 0) {
        itRowRead = "PCI information read";
        return status;
    }
    row["Ctl"] = json::Integer(raidcp::ctrlIndex(controller));
    fillItRow(row, info, page5[4], pciAddressText(u32At(pci + 80), u32At(pci), pci[4], pci[5]));
    return 0;
}

int ShowSystemCp::getITPciInfo(unsigned char ctrlType, unsigned int libCtrlId, void* pciInfo) {
    QuarrixItDp* dp = QuarrixItDp::getInstance(ctrlType);
    const int32_t status =
        dp != nullptr ? dp->sendLibCommand(kCtrlCmdType, kGetPciInfo, libCtrlId, pciInfo, kPciInfoSize) : -1;
    if (status != 0) debugLog(4, "Entering ShowSystemCp::getITPciInfo Error executing command _GET_PCI_INFO.");
    return status;
}
