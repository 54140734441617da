// Manufacturing pages kept across a firmware downgrade: the pages whose NVRAM copy differs from
// the default are saved into a tagged image (in memory and in a file named after the SAS address)
// and written back once the new firmware runs.
#pragma once

#include <cstdint>

namespace qxir3 {

const uint32_t kSaveBufferSize = 65536;
const uint32_t kSaveNameSize = 24;
const uint8_t kSaveAction = 1;
const uint8_t kRestoreAction = 2;

extern uint8_t gfilebuffer[kSaveBufferSize];
extern uint32_t gcurBufOffset;
extern uint8_t* gConfigImage;
extern uint32_t gConfigFile;
extern char gsaveFileName[kSaveNameSize];
// 1 once a restore wrote the stored pages back.
extern uint32_t gSaveRestored;

// Offset 0, no stored copy, flag 0, buffer zeroed, name cleared.
void ResetSaveState();
// Action 1 saves, 2 restores; 1 on success, 0 otherwise.
int StoreOrRestoreConfigPage(uint32_t ctrlId, uint8_t action);
int SaveManPages(uint32_t ctrlId);
int GeneratSaveFileName(uint32_t ctrlId);
uint32_t CompareManPageToSave(uint32_t ctrlId, uint8_t page);
int RestoreManPages(uint32_t ctrlId);
int CheckIfPageExistsAndRestore(uint32_t ctrlId, const uint8_t* data, uint16_t page, uint16_t length);
// Removes the save file's name (a link there goes, what it names stays); 0 on success or when no
// name was made, else errno.
int DeleteSaveFile();

int ComparePageData(const uint8_t* a, const uint8_t* b, uint32_t length);
int CovertDec(const char* text, uint32_t* value);
int MatchFileTag(const uint8_t* at, const char* tag);

}  // namespace qxir3
