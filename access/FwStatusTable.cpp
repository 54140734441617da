// Texts of firmware status codes: one table, with the OEM wording as an override column.
#include "access/FwStatusTable.h"

#include <array>
#include <cstddef>

namespace {

struct NoOemRow {};
constexpr NoOemRow kNoOemRow{};

// One status code: its text, and the OEM table's text (the same unless given; kNoOemRow when
// the OEM table has no row for the code).
struct FwStatusEntry {
    constexpr FwStatusEntry(uint32_t c, const char* t) : code(c), text(t), oemText(t), inOem(true) {}
    constexpr FwStatusEntry(uint32_t c, const char* t, const char* oem) : code(c), text(t), oemText(oem), inOem(true) {}
    constexpr FwStatusEntry(uint32_t c, const char* t, NoOemRow) : code(c), text(t), oemText(nullptr), inOem(false) {}
    uint32_t code;
    const char* text;
    const char* oemText;
    bool inOem;
};

// Ascending codes, except that 255 stands between 88 and 89.
constexpr FwStatusEntry kEntries[] = {
    {1, "command is not supported"},
    {2, "command invalid "},
    {3, "invalid arguments "},
    {4, "check the configuration and retry"},
    {5, "cannot be terminated "},
    {6, "pre boot application not found "},
    {7, "pre boot application in use"},
    {8, "pre boot application not initialized"},
    {9, "array index not valid", "span index not valid"},
    {10, "error adding physical disk", "error adding physical drive"},
    {11, "resources already in use"},
    {12, "device does not exist"},
    {13, "disk doesn't have enough capacity", "drive doesn't have enough capacity"},
    {14, "not enough flash memory"},
    {15, "Flash in use"},
    {16, "flash error"},
    {17, "image corrupted"},
    {18, "image received is incomplete"},
    {19, "command sequence incorrect or previous operation terminated"},
    {20, "flash operation not in progress"},
    {21, "controller cache could not be flushed", "adapter cache could not be flushed"},
    {22, "Pre boot application not found"},
    {23, "consistency check/BGI is in progress"},
    {24, "initialization is in progress"},
    {25, "specified block is beyond the capacity"},
    {26, "reached maximum supported virtual disks", "reached maximum supported Logical drives"},
    {27, "the virtual disk not in optimal state", "the Logical drive not in optimal state"},
    {28, "rebuild in progress"},
    {29, "reconstruction in progress", "Transformation in progress"},
    {30, "operation not possible for current RAID level"},
    {31, "cannot support additional hot spares", "cannot support additional spares"},
    {32, "Memory unavailable"},
    {33, "Manufacturing data write error"},
    {34, "hardware component not present"},
    {35, "object does not exist"},
    {36, "device not part of enclosure", "device not part of Box"},
    {37, "physical disk clear in progress", "physical drive clear in progress"},
    {38, "physical disk does not have appropriate attributes", "physical drive does not have appropriate attributes"},
    {39, "Patrol Read operation is disabled"},
    {40, "specified position in disk group not valid", "specified position in Array not valid "},
    {41, ""},
    {42, ""},
    {43, ""},
    {44, ""},
    {45, "device busy or unexpected error occurred"},
    {46, "requested I/O operation failed"},
    {47, "resource already in use"},
    {48, "controller shut down command not successful", "adapter shut down command not successful"},
    {49, "controller real time is not set", "adapter real time is not set"},
    {50, "device state doesn't support requested command"},
    {51, "virtual disk offline", "Logical drive offline"},
    {52, ""},
    {53, ""},
    {54, ""},
    {55, "hardware error (I2C)"},
    {56, "hardware error (PCI)"},
    {57, "diagnostic test failed"},
    {58, "controller firmware in boot message pending state", "adapter firmware in boot message pending state"},
    {59, "Incomplete foreign configuration"},
    {60, ""},
    {61, "command not supported"},
    {62, "Consistency check disabled"},
    {63, "copyback operation in progress"},
    {64, ""},
    {65, "Microcode update operation failed"},
    {66, "physical disk security feature not enabled", "physical drive security feature not enabled"},
    {67, "controller already has a securitykey/passphrase", "adapter already has a passphrase"},
    {68, "The securitykey/passphrase backup not supported", "The passphrase backup not supported"},
    {69, "Verification of securitykey/passphrase backup not supported",
     "Verification of passphrase backup not supported"},
    {70, "specified securitykey/passphrase is not valid", "specified passphrase is not valid"},
    {71, "re-key not allowed, device must secured first"},
    {72, "Securitykey/Passphrase is not valid, authentication failed",
     "Passphrase is not valid, authentication failed"},
    {73, "Backup securitykey/passphrase from escrow cannot be used", "backup passphrase from escrow cannot be used"},
    {74, "passphrase must be backed-up"},
    {75, "secure virtual disk present", "secure Logical drive present"},
    {76, "secure virtual disk is not permitted", "secure Logical drive is not permitted"},
    {77, "Cryptographic erase not allowed on this physical disk",
     "Instant secure erase not allowed on this physical drive"},
    {78, "The physical drive's security properties are not valid for the requested operation",
     "Security properties of drive not valid"},
    {79, "virtual disk security type not supported", "Logical drive security type not supported"},
    {80, "FDE and non-FDE mix not allowed in disk group", "FDE and non-FDE mix not allowed in drive Array"},
    {81, "Cannot mix secure and non secured virtual disk in disk group",
     "Cannot mix secure and non secured Logical drive in Array"},
    {82, "The securitykey/passphrase is not allowed", "The passphrase is not allowed"},
    {83, ""},
    {84, "controller has data in cache for offline or missing virtual disks",
     "adapter has data in cache for offline or missing Logical drives"},
    {85, "power state update operation in progress"},
    {86, "another power state update operation is in progress"},
    {87, "physical disks are not in the expected power state", "physical drives are not in the expected power state"},
    {88, "no physical disk(s) available to execute a patrol read operation",
     "no physical drive(s) available to execute a patrol read operation"},
    {255, "Invalid error status"},
    {89, "To complete the requested operation, please reset the controller",
     "To complete the requested operation, please reset the adapter"},
    {90, "No EKM boot agent detected"},
    {95, "Max configurable PDs is reached. This operation is not possible."},
    {96, "IO metrics are not being collected"},
    {97, "AEC capture need to be stopped before proceeding"},
    {98, "Unsupported level of protection information", "Unsupported level of Integrity information"},
    {99, "PDs in LD have incompatible EEDP types"},
    {100, "protection information is not enabled", "Integrity information is not enabled"},
    {101, "PDs in LD have different block sizes"},
    {102, "LD Cached data is present on a (this) SSCD"},
    {103, "Config sequence number mismatch"},
    {104, "Flash image is not supported"},
    {105, "Controller cannot be online-reset", "adapter cannot be online-reset"},
    {106, "Controller is booted to safe mode. Command is not supported in this mode",
     "adapter is booted to safe mode. Command is not supported in this mode"},
    {107, "SSC memory is unvailable to complete the operation"},
    {108, "Peer node is incompatible"},
    {109, "A Dedicated Hot Spare can only be assigned to drive groups that possess a common VD.",
     "A Dedicated Hot Spare can only be assigned to Array that possess a common VD."},
    {110, "Signed component is not part of the image"},
    {111, "Authentication failure of the signed firmware image"},
    {112, "FLASHing was ok, but FW restart is not required, as no change in FW."},
    {113, "FW is running in restricted mode"},
    {114, "Exceed number of entries"},
    {115, "Subsequent flush can't start because previous flush is active"},
    {116, "Status ok and reboot is required to take effect"},
    {117, "Operation can't perform due to background operation in progress"},
    {118, "Operation is not possible"},
    {119, "FW update is in progress on the peer node"},
    {120, "Hidden policy not set for all virtual disks in Drive Group containing this LD",
     "Hidden policy not set for all Logical drives in Array containing this LD"},
    {121, " Indicates that there are one or more secure system drives in the system"},
    {122, " Selected virtual disk is a boot device ", " Selected Logical drive is a boot device "},
    {123, "Maximum transportable disk group count reached", "Maximum transportable Array count reached"},
    {124, "DHSP is associated with more than one disk group", "DHSP is associated with more than one Array"},
    {125, "Operation not possible as the disk group or virtual drive is in transport ready state",
     "Operation not possible as the Array or Logical drive is in transport ready state"},
    {126, "IO request encountered a SCSI DATA UNDERRUN"},
    {127, "FW Flash not allowed in the current mode"},
    {128, "Operation not possible as the device is in transport ready state"},
    {129, "Operation not possible as the disk group or virtual drive is in transport ready state",
     "Operation not possible as the Array or Logical drive is in transport ready state"},
    {130, "Operation not possible as the disk group or virtual drive is not in transport ready state",
     "Operation not possible as the Array or Logical drive is not in transport ready state"},
    {131, "Operation not possible since the PD in removal ready state"},
    {132, "Status ok but host reboot is required for changes to take effect"},
    {133, "Microcode update is pending on the device"},
    {134, "Microcode update is in progress on the device"},
    {135, "Mismatch between the drive type and the erase option"},
    {136, "Operation not allowed, Auto Configurations exists. "},
    {137, "Operation not allowed, Secure devices exists "},
    {138, "Operation not possible because host FRU data is invalid"},
    {139, "Operation not possible because controller FRU data is invalid",
     "Operation not possible because adapter FRU data is invalid"},
    {140, "Requested image not found"},
    {141, "Error reported with NVCache"},
    {142, "Requested LD size is less than minimum virtual disk size",
     "Requested LD size is less than MINIMUM SIZE LIMIT"},
    {143, "Requested drive count is invalid for this raid level"},
    {144, "OEM specific backplane authentication failure", "OEM specific backplane authentication failure \n"},
    {145, "OEM specific backplane not found"},
    {146, "Flashing image is not possible because downloaded and running firmware on the controller are same",
     "Flashing image is not possible because downloaded and running firmware on the adapter are same"},
    {147, "Unmap is not supported on the device or controller", "Unmap is not supported on the device or adapter"},
    {148, "Device doesn't support the sanitize type thats specified", "Device doesn't support the Sanitize type"},
    {149, "There is no valid snap dump available"},
    {150, "Snapdump feature is not enabled"},
    {151, "Virtual disk/device does not support the requested policy",
     "Logical drive/device does not support the requested policy"},
    {152, "Requested operation cannot be performed because of existing configuration"},
    {153, "Status ok but shutdown is required for the changes to take effect"},
    {154, "Drive cannot participate in RAID Configuration"},
    {155, "Secure boot needs another key slot and the efuse is full"},
    {156, "Clear snapdump is required before proceeding"},
    {157, "Operation not possible since one or more non unmap drives are used"},
    {158, "Flashing this firmware image will disable firmware device re-ordering"},
    {159, "New firmware download is not allowed due to a Secure Boot pending key change"},
    {160, "Requested DPM format is not supported"},
    {161, "NVMe repair failed"},
    {162, "NVMe repair is in progress"},
    {163, "NVMe repair is not in progress"},
    {164, "Imported certificate chain failed firmware validation"},
    {165, "Contents of the specifed slot cannot be altered"},
    {166, "Import initiated without export or another import in process", kNoOemRow},
    {167, "Another export operation in process", kNoOemRow},
    {168, "Config page read command failed.", kNoOemRow},
    {169, "Failed to authenticate due to invalid key pair or certificate", kNoOemRow},
    {170, "Certificate page read succeeded but this page not yet present in MPB", kNoOemRow},
    {171, "Lock key passphrase is incorrect, user may retry", kNoOemRow},
    {172, "Lock key passphrase try count exceeded, requires reboot", kNoOemRow},
    {173, "Requested operation is not possible because of an active Reconstruction", kNoOemRow},
    {174, "Requested operation is not possible as FW activation is pending", kNoOemRow},
};

constexpr size_t kRows = sizeof(kEntries) / sizeof(kEntries[0]);

constexpr size_t oemRowCount() {
    size_t n = 0;
    for (const FwStatusEntry& e : kEntries)
        if (e.inOem) ++n;
    return n;
}

constexpr size_t kOemRows = oemRowCount();

template <size_t N>
constexpr std::array<FwStatusRow, N> makeTable(bool oem) {
    std::array<FwStatusRow, N> table{};
    size_t n = 0;
    for (const FwStatusEntry& e : kEntries) {
        if (oem && !e.inOem) continue;
        table[n].code = e.code;
        table[n].text = oem ? e.oemText : e.text;
        ++n;
    }
    return table;
}

constexpr std::array<FwStatusRow, kRows> kPlainTable = makeTable<kRows>(false);
constexpr std::array<FwStatusRow, kOemRows> kOemTable = makeTable<kOemRows>(true);

}  // namespace

const FwStatusRow* const fwStatusTable = kPlainTable.data();
const FwStatusRow* const oemFwStatusTable = kOemTable.data();

uint32_t getFwStatusTableSize() { return sizeof(kPlainTable); }

uint32_t getOemFwStatusTableSize() { return sizeof(kOemTable); }
