// The sections of the full controller report of a RAID-family controller, built from its
// controller data as json objects.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class AdapterDataMfi;
struct CtrlDiagResult;
struct PhyLoopBackResult;
struct VX_MFC_MFG;
class Controller;
namespace json {
class Array;
class Object;
}  // namespace json

// Each builder adds its members to the caller's object in a fixed order and returns 0 or the
// status of the first fetch that fails; members added before a failure stay.
namespace ctrlsections {

int32_t getShowBasic(AdapterDataMfi& data, json::Object& section);
int32_t getShowVersion(AdapterDataMfi& data, json::Object& section);
int32_t getShowBus(AdapterDataMfi& data, json::Object& section);
int32_t getShowPendingImages(AdapterDataMfi& data, json::Object& section);
int32_t getShowStatus(AdapterDataMfi& data, json::Object& section);
int32_t getShowSupportedAdpOperations(AdapterDataMfi& data, json::Object& section);
int32_t getSecureEKMSDetails(AdapterDataMfi& data, json::Object& section);
int32_t getShowSupportedPDOperations(AdapterDataMfi& data, json::Object& section);
int32_t getShowSupportedVDOperations(AdapterDataMfi& data, json::Object& section);
int32_t getShowHwConfig(AdapterDataMfi& data, json::Object& section);
int32_t getShowPolicies(AdapterDataMfi& data, json::Object& section);
int32_t getShowBoot(AdapterDataMfi& data, json::Object& section);
int32_t getShowClusterInfo(AdapterDataMfi& data, json::Object& section);
int32_t getShowDefaults(AdapterDataMfi& data, json::Object& section);
int32_t getShowCapabilities(AdapterDataMfi& data, json::Object& section);
int32_t getShowNextSchdTask(AdapterDataMfi& data, json::Object& section);
int32_t getSecureBootDetails(AdapterDataMfi& data, json::Object& section);
// The self-diagnostic's results and the loop-back test's phys as json rows.
void addDiagRows(const std::vector<CtrlDiagResult>& results, json::Array& rows);
void addPhyLoopBackRows(const std::vector<PhyLoopBackResult>& results, json::Array& rows);

// "Active Firmware", "Backup Firmware" and "Pending Firmware", one member per component.
int32_t getDualImagesInfo(AdapterDataMfi& data, json::Object& images);

// The first block of the controller summary, the bus rows last.
int32_t getBasicCtrlInfo(AdapterDataMfi& data, json::Object& section);

// The label of a firmware image component ("APP" gives "Firmware Version"), or null.
const char* firmwareComponentLabel(const char* name);

// The controller's health code (0 optimal ... 15 failed, else a failure status); the model's
// by default.
typedef int32_t (*ControllerStatusSource)(Controller* controller);
void setControllerStatusSource(ControllerStatusSource source);

// The controller's 112-byte PCI information record; the controller's own query by default.
typedef int32_t (*PciInfoSource)(Controller* controller, uint8_t* record);
void setPciInfoSource(PciInfoSource source);
int32_t readPciInfo(Controller* controller, uint8_t* record);
// "%02x:%02x:%02x:%02x" of domain, bus, device and function of a PCI record.
std::string pciAddressText(const uint8_t* pci);

// "Serial Number" (the info record's with OEM terminology, else the manufacturing page's) and,
// where the controller reports it, "PCI Slot Number"; 0 or the slot query's status.
int32_t addSerialAndSlot(AdapterDataMfi& data, const VX_MFC_MFG& mfg, json::Object& section);

// "Driver Name" and "Driver Version" of the controller's driver; 0 or the failing query's status.
int32_t addDriverRows(AdapterDataMfi& data, json::Object& section);

// The sections of the full report in report order (the pending images only without
// dual-image information).
struct ShowAllSection {
    const char* name;
    int32_t (*build)(AdapterDataMfi& data, json::Object& section);
};
extern const ShowAllSection showAllSections[];
extern const size_t showAllSectionCount;

// Makes the controller data's own section operations reach these builders.
void installSectionHooks();

}  // namespace ctrlsections
