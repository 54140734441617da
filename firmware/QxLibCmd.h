// Library command packet of the RAID-family access library, its commands, statuses and reply records.
#pragma once

#include <cstddef>
#include <cstdint>

// The packet and its data blocks carry 32-bit pointers: the library's interface is 32-bit.
struct QxLibCmdParam {
    uint8_t cmdType;
    uint8_t cmd;
    uint8_t reserved[2];  // reserved[0] is 1 in the initialisation packet
    uint32_t ctrlId;
    uint8_t cmdParam_1b[20];
    uint32_t dataSize;
    uint32_t pData;
};
static_assert(sizeof(QxLibCmdParam) == 36, "QxLibCmdParam is 36 bytes");
static_assert(offsetof(QxLibCmdParam, ctrlId) == 4, "ctrlId at 4");
static_assert(offsetof(QxLibCmdParam, cmdParam_1b) == 8, "parameters at 8");
static_assert(offsetof(QxLibCmdParam, dataSize) == 28, "dataSize at 28");
static_assert(offsetof(QxLibCmdParam, pData) == 32, "pData at 32");

typedef int (*ProcessLibCommandFn)(QxLibCmdParam*);

// A packet of the given type and command over one data block, every other byte zero.
inline QxLibCmdParam makeLibPacket(uint8_t cmdType, uint8_t cmd, uint32_t ctrlId, void* data, uint32_t dataSize) {
    QxLibCmdParam packet = {};
    packet.cmdType = cmdType;
    packet.cmd = cmd;
    packet.ctrlId = ctrlId;
    packet.dataSize = dataSize;
    packet.pData = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(data));
    return packet;
}

// Command types.
enum : uint8_t {
    QX_CMDTYPE_SYSTEM = 0,
    QX_CMDTYPE_CONTROLLER = 1,
    QX_CMDTYPE_PD = 2,
    QX_CMDTYPE_PASSTHRU = 6,
};

// Commands of type 0.
enum : uint8_t {
    QX_INIT_LIB = 0,
    QX_GET_CTRL_LIST = 3,
    QX_EXIT_LIB = 9,
};

// Commands of type 1.
enum : uint8_t {
    QX_GET_CTRL_INFO = 0,
    QX_GET_PCI_INFO = 11,
    QX_GET_DRIVER_VER = 19,
};

// Commands of type 6.
enum : uint8_t {
    QX_SCSI_PASSTHRU = 0,
    QX_STP_PASSTHRU = 2,
    QX_DCMD = 3,
    QX_NVME_PASSTHRU = 4,
    QX_SMP_PASSTHRU = 5,
};

// Library statuses (firmware statuses 1..254 pass through as they are).
enum : uint32_t {
    QX_STATUS_OK = 0,
    QX_STATUS_NO_LIBRARY = 1,  // the program's own answer when no entry point is loaded
    QX_STATUS_INVALID_COMMAND = 0x8001,
    QX_STATUS_NOT_INITIALISED = 0x8002,
    QX_STATUS_INVALID_PARAMETER = 0x8003,
    QX_STATUS_INVALID_CONTROLLER = 0x800A,
    QX_STATUS_BUSY = 0x8046,
};

const uint32_t QX_INIT_DATA_SIZE = 260;

// Reply of QX_GET_CTRL_LIST.
const uint32_t QX_MAX_CTRL_IN_LIST = 64;
struct QxCtrlList {
    uint16_t count;
    uint16_t reserved;
    uint32_t ctrlId[QX_MAX_CTRL_IN_LIST];
};
static_assert(sizeof(QxCtrlList) == 260, "controller list is 260 bytes");

// Reply of QX_GET_PCI_INFO (only the fields the program reads are named).
struct QxPciInfo {
    uint32_t bus;
    uint8_t device;
    uint8_t function;
    uint8_t reserved1[66];
    uint16_t pcieLinkStatus;  // the PCI Express link status register: bits 4-9 the negotiated width
    uint8_t reserved74[6];
    uint32_t domain;
    uint8_t reserved2[28];
};
static_assert(sizeof(QxPciInfo) == 112, "PCI information is 112 bytes");
static_assert(offsetof(QxPciInfo, device) == 4 && offsetof(QxPciInfo, function) == 5, "device, function");
static_assert(offsetof(QxPciInfo, pcieLinkStatus) == 72, "link status at 72");
static_assert(offsetof(QxPciInfo, domain) == 80, "domain at 80");

// Reply of QX_GET_DRIVER_VER: NUL-terminated texts.
struct QxDriverInfo {
    uint8_t reserved1[40];
    char name[20];
    char version[52];
};
static_assert(sizeof(QxDriverInfo) == 112, "driver information is 112 bytes");
static_assert(offsetof(QxDriverInfo, name) == 40 && offsetof(QxDriverInfo, version) == 60, "name at 40, version at 60");

// Data block of packet 6.3 (DCMDs and driver commands).
struct QX_DCMD_INPUT_S {
    uint32_t dataLength;
    uint32_t opcode;
    uint32_t libWord;
    uint8_t direction;  // 0 none, 1 host to device, 2 device to host, 3 both
    uint8_t reserved[3];
    uint32_t mbox[3];
    uint32_t pData;
};
static_assert(sizeof(QX_DCMD_INPUT_S) == 32, "DCMD input is 32 bytes");
static_assert(offsetof(QX_DCMD_INPUT_S, direction) == 12, "direction at 12");
static_assert(offsetof(QX_DCMD_INPUT_S, mbox) == 16, "mailbox at 16");
static_assert(offsetof(QX_DCMD_INPUT_S, pData) == 28, "data pointer at 28");

enum : uint8_t { QX_DIR_NONE = 0, QX_DIR_TO_DEVICE = 1, QX_DIR_FROM_DEVICE = 2, QX_DIR_BOTH = 3 };

// Header of packet 6.0's block; the data follows at offset 64.
struct QX_SCSI_PASSTHRU_S {
    uint16_t devId;
    uint8_t isPd;  // 1 physical drive, 0 logical drive
    uint8_t lun;
    uint8_t direction;
    uint8_t reserved1[3];
    uint16_t libShort;
    uint8_t scsiStatus;  // written by the library
    uint8_t cdbLength;
    uint8_t cdb[16];
    uint8_t senseLength;  // the stand-in reports sense data here and below
    uint8_t reserved2[3];
    uint8_t sense[24];
    uint8_t reserved3[4];
    uint32_t dataLength;
};
static_assert(sizeof(QX_SCSI_PASSTHRU_S) == 64, "SCSI header is 64 bytes");
static_assert(offsetof(QX_SCSI_PASSTHRU_S, libShort) == 8, "library short at 8");
static_assert(offsetof(QX_SCSI_PASSTHRU_S, scsiStatus) == 10, "SCSI status at 10");
static_assert(offsetof(QX_SCSI_PASSTHRU_S, cdb) == 12, "CDB at 12");
static_assert(offsetof(QX_SCSI_PASSTHRU_S, dataLength) == 60, "data length at 60");

// Header of packet 6.2's block: response area, then data, then 2 spare bytes.
struct QX_STP_PASSTHRU_S {
    uint8_t devId;
    uint8_t direction;
    uint8_t reserved1[2];
    uint32_t stpFlags;
    uint8_t fis[20];
    uint8_t reserved2[4];
    uint32_t responseLength;
    uint32_t dataLength;
};
static_assert(sizeof(QX_STP_PASSTHRU_S) == 40, "STP header is 40 bytes");
static_assert(offsetof(QX_STP_PASSTHRU_S, fis) == 8, "FIS at 8");
static_assert(offsetof(QX_STP_PASSTHRU_S, responseLength) == 32, "response length at 32");
static_assert(offsetof(QX_STP_PASSTHRU_S, dataLength) == 36, "data length at 36");
const uint32_t QX_STP_SPARE = 2;

// Header of packet 6.5's block: response area, then request, then 2 spare bytes.
struct QX_SMP_PASSTHRU_S {
    uint64_t sasAddress;
    uint8_t reserved1[2];
    uint8_t direction;
    uint8_t reserved2;
    uint8_t physicalPort;  // 0xFF when no port is given
    uint8_t reserved3[3];
    uint32_t responseLength;
    uint32_t requestLength;
};
static_assert(sizeof(QX_SMP_PASSTHRU_S) == 24, "SMP header is 24 bytes");
static_assert(offsetof(QX_SMP_PASSTHRU_S, direction) == 10, "direction at 10");
static_assert(offsetof(QX_SMP_PASSTHRU_S, physicalPort) == 12, "port at 12");
static_assert(offsetof(QX_SMP_PASSTHRU_S, responseLength) == 16, "response length at 16");
static_assert(offsetof(QX_SMP_PASSTHRU_S, requestLength) == 20, "request length at 20");
const uint32_t QX_SMP_SPARE = 2;

// Header of packet 6.4's block; the data follows at offset 228.
struct QX_NVME_PASSTHRU_S {
    uint16_t devId;
    uint8_t direction;
    uint8_t reserved1[3];
    uint16_t libShort;
    uint16_t cmdLength;  // 64
    uint8_t command[64];
    uint8_t reserved2[64];
    uint16_t nvmeParam;
    uint8_t reserved3[2];
    uint8_t completion[16];  // the stand-in's completion entry
    uint8_t reserved4[66];
    uint32_t dataLength;
};
static_assert(sizeof(QX_NVME_PASSTHRU_S) == 228, "NVMe header is 228 bytes");
static_assert(offsetof(QX_NVME_PASSTHRU_S, libShort) == 6, "library short at 6");
static_assert(offsetof(QX_NVME_PASSTHRU_S, command) == 10, "command at 10");
static_assert(offsetof(QX_NVME_PASSTHRU_S, nvmeParam) == 138, "parameter word at 138");
static_assert(offsetof(QX_NVME_PASSTHRU_S, dataLength) == 224, "data length at 224");
