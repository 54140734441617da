// Manufacturing-page save and restore around a firmware downgrade: the pages whose NVRAM copy
// differs from the default are saved in memory and in a save file named after the SAS address.
#pragma once

#include <cstdint>

namespace qxit {

const uint32_t kSaveBufferSize = 65536;
const uint8_t kSaveMode = 1;
const uint8_t kRestoreMode = 2;

extern uint8_t gfilebuffer[kSaveBufferSize];
extern uint32_t gcurBufOffset;
extern uint8_t* gConfigImage;
extern uint32_t gConfigFile;
extern char gsaveFileName[24];

// Back to "no saved image": the buffer cleared, the held image released, no file name.
void ResetSaveState();
// Mode 1 saves, mode 2 restores; 1 when the step was carried out, else 0.
uint32_t StoreOrRestoreConfigPage(uint32_t ctrlId, uint8_t mode);
uint32_t SaveManPages(uint32_t ctrlId);
uint32_t GenerateSaveFileName(uint32_t ctrlId);
uint32_t CompareManPageToSave(uint32_t ctrlId, uint8_t page);
uint32_t RestoreManPages(uint32_t ctrlId);
uint32_t CheckIfPageExistsAndRestore(uint32_t ctrlId, const uint8_t* data, uint16_t page, uint16_t length);
// Removes the save file's name (a link there goes, what it names stays); 0 on success or when no
// name was made.
int DeleteSaveFile();

}  // namespace qxit
