// Save-image sections and the save file.
#include "qxcore/QxSaveImage.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "base/UserFile.h"
#include "qxcore/QxBytes.h"

namespace qxcore {

int MatchSaveTag(const uint8_t* at, const char* tag) { return std::memcmp(at, tag, kSaveTag) == 0 ? 1 : 0; }

uint32_t PutSaveSection(uint8_t* at, uint32_t page, const uint8_t* data, uint32_t length) {
    std::memcpy(at, kSavePageTag, kSaveTag);
    char digits[17];
    std::snprintf(digits, sizeof(digits), "%08u%08u", page % 100000000u, length % 100000000u);
    std::memcpy(at + kSaveTag, digits, 16);
    std::memcpy(at + kSaveSectionHead, data, length);
    std::memcpy(at + kSaveSectionHead + length, kSavePageEndTag, kSaveTag);
    return kSaveSectionHead + length + kSaveTag;
}

void SaveFileName(const uint8_t* page5, char* name, size_t size) {
    std::snprintf(name, size, "%08x%08x.dat", rd32(page5, 20), rd32(page5, 16) & 0x0FFFFFFFu);
}

int WriteSaveFile(const char* name, const uint8_t* image, uint32_t length, int* why) {
    userfile::Output out;
    *why = out.begin(name);
    if (*why != 0) return kSaveFileNotCreated;
    out.write(image, length);
    *why = out.finish();
    if (*why == 0) return kSaveFileWritten;
    // Both libraries stop their downgrade on this answer: standard error says which file and why.
    std::fprintf(stderr, "The manufacturing pages could not be saved: %s\n", userfile::refusalText(name, *why).c_str());
    return kSaveFileNotWritten;
}

int RemoveSaveFile(const char* name) { return ::unlink(name) == 0 ? 0 : errno; }

}  // namespace qxcore
