// The operating system's SCSI disk nodes (one or two letters after the prefix): their SCSI
// address and their INQUIRY data.
#pragma once

#include <cstdint>

namespace qxir3 {

enum : uint32_t {
    QX_ERR_DEVICE_NUMBER = 0x8022,
    QX_ERR_OTHER_HOST = 0x8118,
};

const uint32_t kDiskLettersSize = 3;
// The disk prefix and at most two letters, terminated.
const uint32_t kDiskNodeNameSize = 10;
const uint32_t kScsiAddressSize = 8;
const uint32_t kOsInquirySize = 96;

// The node letters of OS disk n: "a" to "z", then "aa" to "zz" (n up to 701); letters holds
// kDiskLettersSize bytes. 0x8022 for another n.
uint32_t get_os_device_name_from_device_number(uint32_t n, char* letters);
// The SCSI address of a disk node into record: byte 4 host, 5 channel, 6 target, 7 LUN. 0; 0x8024
// when the node cannot be opened; 0x8017 when the address query fails.
uint32_t get_os_channel_target_lun(const char* path, uint8_t* record);
// The address of OS disk n, its node's name into name (kDiskNodeNameSize bytes); 0x8118 when the
// disk hangs off another host than the controller's.
uint32_t GetDeviceSCSIAddress(uint32_t host, uint32_t n, uint8_t* record, char* name);
// INQUIRY (a VPD page when page is not 0) of a disk node: length (modulo 256) bytes of buffer
// cleared, then at most kOsInquirySize bytes of the reply, never more than length. 0 or -1.
uint32_t FireSCSIInquiryByDevName(const char* path, uint8_t page, uint32_t length, uint8_t* buffer);
uint32_t FireScsiInquiryByDevNum(uint32_t n, uint8_t page, uint32_t length, uint8_t* buffer);

}  // namespace qxir3
