// What the controller data's report sections share: the diagnostics' json rows, the PCI,
// serial-number and driver rows.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class AdapterDataMfi;
struct CtrlDiagResult;
struct PhyLoopBackResult;
struct VX_MFC_MFG;
namespace json {
class Array;
class Object;
}  // namespace json

namespace ctrlsections {

// The self-diagnostic's results and the loop-back test's phys as json rows.
void addDiagRows(const std::vector<CtrlDiagResult>& results, json::Array& rows);
void addPhyLoopBackRows(const std::vector<PhyLoopBackResult>& results, json::Array& rows);
void addSscFlushRow(uint32_t forceFlushCount, uint32_t dirtyWindows, json::Array& rows);

// The label of a firmware image component ("APP" gives "Firmware Version"), or null.
const char* firmwareComponentLabel(const char* name);

// "%02x:%02x:%02x:%02x" of domain, bus, device and function of a PCI record.
std::string pciAddressText(const uint8_t* pci);

// "Serial Number" (the info record's with OEM terminology, else the manufacturing page's) and,
// where the controller reports it, "PCI Slot Number"; 0 or the slot query's status.
int32_t addSerialAndSlot(AdapterDataMfi& data, const VX_MFC_MFG& mfg, json::Object& section);

// "Driver Name" and "Driver Version" of the controller's driver; 0 or the failing query's status.
int32_t addDriverRows(AdapterDataMfi& data, json::Object& section);

}  // namespace ctrlsections
