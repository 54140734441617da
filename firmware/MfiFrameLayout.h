// Offsets and codes of the 64-byte MFI frame.
#pragma once

#include <cstdint>

const uint32_t MFI_FRAME_SIZE = 64;

// Frame commands (byte 0).
enum : uint8_t {
    MFI_CMD_LD_SCSI_IO = 3,
    MFI_CMD_PD_SCSI_IO = 4,
    MFI_CMD_DCMD = 5,
    MFI_CMD_SMP = 7,
    MFI_CMD_STP = 8,
    MFI_CMD_NVME = 9,
};

// Common part.
enum : uint32_t {
    MFI_OFF_CMD = 0,
    MFI_OFF_STATUS = 2,
    MFI_OFF_SGE_COUNT = 7,
    MFI_OFF_CONTEXT = 8,
    MFI_OFF_FLAGS = 16,
    MFI_OFF_TIMEOUT = 18,
    MFI_OFF_XFER_LEN = 20,
};

// DCMD and driver command.
enum : uint32_t {
    MFI_DCMD_OFF_OPCODE = 24,
    MFI_DCMD_OFF_MBOX = 28,
    MFI_DCMD_OFF_BUF = 40,
    MFI_DCMD_OFF_LEN = 44,
};

// SCSI.
enum : uint32_t {
    MFI_SCSI_OFF_SENSE_LEN = 1,
    MFI_SCSI_OFF_SCSI_STATUS = 3,
    MFI_SCSI_OFF_TARGET = 4,
    MFI_SCSI_OFF_LUN = 5,
    MFI_SCSI_OFF_CDB_LEN = 6,
    MFI_SCSI_OFF_SENSE_BUF = 24,
    MFI_SCSI_OFF_CDB = 32,
    MFI_SCSI_OFF_BUF = 48,
    MFI_SCSI_OFF_LEN = 52,
};

// STP.
enum : uint32_t {
    MFI_STP_OFF_DEVICE = 4,
    MFI_STP_OFF_FIS = 24,
    MFI_STP_OFF_FLAGS = 44,
    MFI_STP_OFF_RESP_BUF = 48,
    MFI_STP_OFF_RESP_LEN = 52,
    MFI_STP_OFF_BUF = 56,
    MFI_STP_OFF_LEN = 60,
};

// SMP.
enum : uint32_t {
    MFI_SMP_OFF_PORT = 4,
    MFI_SMP_OFF_SAS_ADDR = 24,
    MFI_SMP_OFF_RESP_BUF = 32,
    MFI_SMP_OFF_RESP_LEN = 36,
    MFI_SMP_OFF_REQ_BUF = 40,
    MFI_SMP_OFF_REQ_LEN = 44,
};

// NVMe.
enum : uint32_t {
    MFI_NVME_OFF_DEVICE = 4,
    MFI_NVME_OFF_PARAM = 20,
    MFI_NVME_OFF_LEN = 24,
    MFI_NVME_OFF_BUF = 28,
    MFI_NVME_OFF_LEN2 = 32,
};

// Flags word: bit 0, and the direction in bits 3-4.
enum : uint16_t {
    MFI_FLAGS_BIT0 = 0x01,
    MFI_FLAGS_DIR_SHIFT = 3,
    MFI_FLAGS_DIR_MASK = 0x18,
    MFI_FLAGS_WRITE = 0x08,
    MFI_FLAGS_READ = 0x10,
};

const uint32_t MFI_DCDB_MAX_CDB = 16;
const uint32_t MFI_STP_MAX_FIS = 20;
const uint32_t MFI_NVME_CMD_SIZE = 64;
const uint32_t MFI_NVME_CMD_HEADER = 4;  // the caller's command buffer starts with a 4-byte header
