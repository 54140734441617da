// The console catalogue: printf formats of the messages printed outside json answers.
#pragma once

#include <cstdint>

struct ConsoleMessageRow {
    uint32_t id;
    const char* text;
};

// Rows in catalogue order; the last row carries the end id.
extern const ConsoleMessageRow kConsoleCatalogue[];
extern const uint32_t kConsoleCatalogueRows;
const uint32_t kConsoleEndId = 0xFFFFFFFFu;

// Message ids the program prints by name.
enum ConsoleMessageId : uint32_t {
    MSG_SUCCESS = 0x0,
    MSG_STRING = 0x1,
    MSG_NEWLINE = 0x2,
    MSG_INVALID_INPUT_TOKEN = 0x10001,
    MSG_UNEXPECTED_PARAM_NUM = 0x20002,
    MSG_UNEXPECTED_PARAM_STR = 0x20003,
    MSG_INVALID_TOKEN_ID = 0x20004,
    MSG_CTRL_MGMT_CREATE_FAILED = 0x30001,
    MSG_CTRL_ID_LIST_FAILED = 0x30002,
    MSG_CTRL_NOT_PRESENT = 0x30003,
    MSG_CP_CONTROLLER_CREATE_FAILED = 0x30004,
    MSG_CP_CONTROLLER_GET_FAILED = 0x30005,
    MSG_RM_INSTANCE_FAILED = 0x30021,
    MSG_ADAPTER_COMM_FAILED = 0x30023,
    MSG_UPDATE_ADAPTER_FIRMWARE = 0x36018,
    MSG_UPDATE_APPLICATION = 0x36019,
    MSG_PARSE_FAILED = 0x80001,
    MSG_EXIT_CODE = 0x80002,
};
