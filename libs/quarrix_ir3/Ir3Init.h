// The IR3 library's life: initialisation, the controller list, version, parameters and health,
// the controller-level commands of the dispatch table, exit and clean-up.
#pragma once

#include <cstdint>

#include "firmware/QxLibCmd.h"

namespace qxir3 {

const char kLibVersionMajor[] = "16";
const char kLibVersionMinor[] = "14-0";
const uint32_t kCtrlHealthSize = 2070;
const uint32_t kSystemHealthSize = 132484;
const uint32_t kDriverVersionSize = 112;

uint32_t InitLib(uint8_t* list);
uint32_t CleanLibrary();

// Handlers of the dispatch table.
uint32_t InitLibCommand(QxLibCmdParam* packet);
uint32_t GetCtrlList(QxLibCmdParam* packet);
uint32_t GetLibVersion(QxLibCmdParam* packet);
uint32_t GetSystemHealth(QxLibCmdParam* packet);
uint32_t GetLibParams(QxLibCmdParam* packet);
uint32_t SetLibParams(QxLibCmdParam* packet);
uint32_t ExitLib(QxLibCmdParam* packet);
uint32_t DecideFlashCommand(QxLibCmdParam* packet);
uint32_t GetDriverVersionCommand(QxLibCmdParam* packet);
uint32_t GetCtrlHealthCommand(QxLibCmdParam* packet);

uint32_t GetCtrlHealth(uint32_t ctrlId, uint8_t* record);
uint32_t GetDriverVersionFunc(uint32_t ctrlId, uint8_t* record112);

}  // namespace qxir3
