// The operating system's disk nodes of an IR3 controller: SCSI addresses and INQUIRY through the
// platform seam.
#include "libs/quarrix_ir3/Ir3OsDisks.h"

#include <cstdio>
#include <cstring>

#include "itplatform/ItPlatform.h"
#include "libs/quarrix_ir3/Ir3Debug.h"
#include "libs/quarrix_ir3/Ir3Status.h"

namespace qxir3 {

namespace {

const uint32_t kScsiGetIdLun = 0x5382;
const uint32_t kScsiSendCommand = 1;
const uint32_t kSendCommandBlock = 256;
const uint32_t kSendCommandData = 8;
const uint32_t kLastDeviceNumber = 701;
const uint32_t kInquiryFailed = 0xFFFFFFFFu;

// The node of OS disk n, or a status.
uint32_t nodeName(uint32_t n, char* name, const char* caller) {
    char letters[kDiskLettersSize];
    uint32_t rval = get_os_device_name_from_device_number(n, letters);
    if (rval != QX_SUCCESS) {
        QXDebugLog("%s::get_os_device_name_from_device_number dev_num %d failed!! rval %X\n", caller, n, rval);
        return rval;
    }
    std::snprintf(name, kDiskNodeNameSize, "%s%s", itpaths::kScsiDiskPrefix, letters);
    return QX_SUCCESS;
}

}  // namespace

uint32_t get_os_device_name_from_device_number(uint32_t n, char* letters) {
    if (n > kLastDeviceNumber) return QX_ERR_DEVICE_NUMBER;
    if (n < 26) {
        letters[0] = static_cast<char>('a' + n);
        letters[1] = '\0';
    } else {
        letters[0] = static_cast<char>('a' + n / 26 - 1);
        letters[1] = static_cast<char>('a' + n % 26);
        letters[2] = '\0';
    }
    return QX_SUCCESS;
}

uint32_t get_os_channel_target_lun(const char* path, uint8_t* record) {
    uint8_t idLun[8] = {0};
    int rc = itPlatform()->diskIoctl(path, kScsiGetIdLun, idLun);
    if (rc == ItPlatform::kDiskNotOpened) {
        QXDebugLog("get_os_channel_target_lun: failed to open handle to device %s with errno = %d\n", path, 0);
        return QX_ERR_OS_FILE_FAILED;
    }
    if (rc != 0) {
        QXDebugLog("get_os_channel_target_lun: ioctl SCSI_IOCTL_GET_IDLUN failed\n");
        return QX_ERR_IOCTL_FAILED;
    }
    const uint32_t word = rd32(idLun, 0);
    record[4] = static_cast<uint8_t>(word >> 24);
    record[5] = static_cast<uint8_t>(word >> 16);
    record[6] = static_cast<uint8_t>(word);
    record[7] = static_cast<uint8_t>(word >> 8);
    return QX_SUCCESS;
}

uint32_t GetDeviceSCSIAddress(uint32_t host, uint32_t n, uint8_t* record, char* name) {
    uint32_t rval = nodeName(n, name, "GetDeviceSCSIAddress");
    if (rval != QX_SUCCESS) return rval;
    rval = get_os_channel_target_lun(name, record);
    if (rval != QX_SUCCESS) {
        QXDebugLog("GetDeviceSCSIAddress::get_os_channel_target_lun dev_num %d dev_name %s failed!! rval %X\n", n, name,
                   rval);
        return rval;
    }
    QXDebugLog(
        "GetDeviceSCSIAddress::get_os_channel_target_lun dev_num %d dev_name %s succeeded. ch %d, tg %d, ln %d, "
        "portnum %d\n",
        n, name, record[5], record[6], record[7], record[4]);
    if (record[4] != host) {
        QXDebugLog("GetDeviceSCSIAddress: Device %s is attached to ctrl(%d) and not to Ctrl(%d)", name, record[4],
                   host);
        return QX_ERR_OTHER_HOST;
    }
    return QX_SUCCESS;
}

uint32_t FireSCSIInquiryByDevName(const char* path, uint8_t page, uint32_t length, uint8_t* buffer) {
    length %= 256;
    std::memset(buffer, 0, length);
    uint8_t block[kSendCommandBlock] = {0};
    wr32(block, 0, 0);
    wr32(block, 4, kOsInquirySize);
    uint8_t* cdb = block + kSendCommandData;
    cdb[0] = 0x12;
    cdb[1] = page != 0 ? 1 : 0;
    cdb[2] = page;
    cdb[4] = static_cast<uint8_t>(kOsInquirySize);
    int rc = itPlatform()->diskIoctl(path, kScsiSendCommand, block);
    if (rc == ItPlatform::kDiskNotOpened) {
        QXDebugLog("FireSCSIInquiryByDevName: failed to open handle to device\n");
        return kInquiryFailed;
    }
    if (rc != 0) {
        QXDebugLog("FireSCSIInquiryByDevName: ioctl SCSI_IOCTL_SEND_COMMAND failed\n");
        return kInquiryFailed;
    }
    // The reply replaces the CDB; the caller's buffer may be shorter than it.
    std::memcpy(buffer, block + kSendCommandData, length < kOsInquirySize ? length : kOsInquirySize);
    QXDebugLog("FireSCSIInquiryByDevName: pInqData\n");
    QXDebugDump("Vpd83 data for osdrive", buffer, length < kOsInquirySize ? length : kOsInquirySize);
    return QX_SUCCESS;
}

uint32_t FireScsiInquiryByDevNum(uint32_t n, uint8_t page, uint32_t length, uint8_t* buffer) {
    char name[kDiskNodeNameSize];
    uint32_t rval = nodeName(n, name, "FireScsiInquiryByDevNum");
    if (rval != QX_SUCCESS) return rval;
    return FireSCSIInquiryByDevName(name, page, length, buffer);
}

}  // namespace qxir3
