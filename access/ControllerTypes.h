// The controller type codes: the class codes of the controller and wrapper trees, and the
// library tags of controller ids. A controller's family is its id's tag, which the explorer
// that discovered it sets once; everything after asks the tag.
#pragma once

#include <cstdint>

namespace ctrltype {

// Class type codes. A Controller class and the CpController wrapper at its place in the tree
// answer the same code; a processor's creator is asked with its wrapper's code.
enum : uint16_t {
    kSystemLevel = 0,  // Controller, CpController: a wrapper without a controller
    kOem = 1,          // OemController, OemCpController
    kProtocol = 2,     // ProtocolController, ProtocolCpController
    kQen = 4,          // QenController, QenCpController
    kSas = 5,          // SasController, SasCpController
    kRaidFamily = 7,   // QenSasHwrController, QenSasHwrCpController: every RAID-family controller
    kRaidBase = 10,    // RaidBaseController, RAIDCpController
    kHwr = 11,         // HwrController, HwrCpController
    kItFamily = 15,    // QxItController, ITSasHwrController, ITCpController: IT and IR3 adapters
};

// Library tags (ControllerId::getType): the library a controller was discovered through.
enum : uint32_t {
    kRaidLibrary = 0,
    kRestrictedLibrary = 1,  // no discovery gives it; Controller::execute refuses four DCMDs to it
    kItLibrary = 15,
    kIr3Library = 16,
    kAnyLibrary = 255,  // QuarrixMfiDp::getInstanceForType: asked without a controller's tag
};

// An adapter of the IT or the IR3 library.
inline bool isItFamilyTag(uint32_t tag) { return tag == kItLibrary || tag == kIr3Library; }

}  // namespace ctrltype
