// The manufacturing-page save image both libraries write before a downgrade: a start tag, one
// section per saved page (tag, page number and length as eight decimal digits each, the page,
// end tag) and an end tag; and the save file it goes to.
#pragma once

#include <cstddef>
#include <cstdint>

namespace qxcore {

const char kSaveStartTag[] = "<$#ST#$>";
const char kSaveEndTag[] = "<$#ED#$>";
const char kSavePageTag[] = "<$#PS#$>";
const char kSavePageEndTag[] = "<$#PE#$>";
const uint32_t kSaveTag = 8;
const uint32_t kSaveSectionHead = 24;  // page tag and the two numbers
const char kSaveDummyName[] = "DmyName_SaveCnfig.dat";

// 1 when the 8 bytes at `at` are the tag, else 0.
int MatchSaveTag(const uint8_t* at, const char* tag);
// Writes one page section at `at` (kSaveSectionHead + length + kSaveTag bytes, the caller's room);
// answers its size.
uint32_t PutSaveSection(uint8_t* at, uint32_t page, const uint8_t* data, uint32_t length);
// "%08x%08x.dat" of the SAS address in manufacturing page 5 (bytes 16 to 23, the top nibble of
// the low word dropped).
void SaveFileName(const uint8_t* page5, char* name, size_t size);
// Writes the save file whole: a temporary file beside it renamed over the name, so that a file an
// earlier save left there is replaced and never written through a link (a link or anything but a
// regular file at the name is refused and left as it is). A new file gets the mode fopen gives it.
// kSaveFileNotCreated when the file could not be begun, kSaveFileNotWritten when the bytes or the
// rename failed (the name then holds what it held, and standard error names the file and the
// reason); *why gets the reason (an errno value or one of base/UserFile.h).
enum : int { kSaveFileWritten = 0, kSaveFileNotCreated = 1, kSaveFileNotWritten = 2 };
int WriteSaveFile(const char* name, const uint8_t* image, uint32_t length, int* why);
// Removes the name; a link goes itself, what it names is never touched. 0, or the errno.
int RemoveSaveFile(const char* name);

}  // namespace qxcore
