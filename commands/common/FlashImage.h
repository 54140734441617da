// Flash image component headers: the family signature table, the bounded field readers, the
// in-memory header scan of image inspection and the file probe scan of the controller flash.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace flashimage {

const uint32_t kHeaderSize = 1084;
const uint32_t kSignedImageWord = 0xEB000042;
const uint32_t kMaxMemHeaders = 64;

struct FamilyWord {
    uint32_t word;
    bool flashable;
};
// Every family word, the signed-image word last.
extern const FamilyWord kFamilies[];
extern const size_t kFamilyCount;

// Little-endian u32 at p.
uint32_t readU32(const uint8_t* p);

// Header fields; hdr holds kHeaderSize bytes.
uint32_t componentLength(const uint8_t* hdr);
uint32_t versionOffset(const uint8_t* hdr);
uint32_t keyValueOffset(const uint8_t* hdr);
// The component name at 16, up to its NUL and at most 8 characters.
std::string componentName(const uint8_t* hdr);
// The component code at 16 begins with prefix.
bool codeIs(const uint8_t* hdr, const char* prefix);

// The NUL-ended text at offset inside a region of size bytes, cut at maxLen characters and at
// the region's end; empty when the offset lies outside.
std::string textAt(const uint8_t* region, uint64_t size, uint64_t offset, size_t maxLen);

// The value of the first KEY=VALUE text of the key=value block at offset inside the region;
// false when absent or when the block lies outside the region.
bool findKeyValue(const char* key, const uint8_t* region, uint64_t size, uint64_t offset, std::string* value);

// One header found in an image held in memory.
struct HeaderSlot {
    uint8_t bytes[kHeaderSize];
    uint32_t position;
};

// The component codes a scan takes: those image inspection shows, or those of the flash image
// handler (which adds the gas-gauge and backup-module images).
enum class HeaderCodes { Inspection, Handler };

// Finds at most kMaxMemHeaders component headers: at 4-byte steps up to the first, then at
// each component's end, the family fixed by the first. A header that does not fit in the
// image, or whose component length is 0, ends the scan.
std::vector<HeaderSlot> scanHeadersInMem(const uint8_t* image, uint32_t size,
                                         HeaderCodes codes = HeaderCodes::Inspection);

// The "%04X_%04X_%04X_%04X" PnP ID of an SBR component whose header lies at position.
std::string sbrPnpId(const uint8_t* image, uint32_t size, uint32_t position);

// The whole image file into image through the reader of base/UserFile.h: 0, or the reason it
// was refused (userfile::kEmpty for an empty file); image is left empty unless 0.
int readWholeFile(const std::string& path, std::vector<uint8_t>* image);

// Random access to an image file for the probe scan.
class ImageReader {
public:
    virtual ~ImageReader() {}
    // Exactly n bytes at offset, or false.
    virtual bool readAt(uint64_t offset, void* out, uint32_t n) = 0;
};

// Component kinds of the probe scan: 0 any, else the code the header must carry.
const char* kindCode(uint32_t kind);

// Probes every 65,536 bytes from start, at the sub-offsets 0, 32, 8,224 and 65,408, for a
// flashable family word; the header copy of the first match (of the kind), or false.
bool findHeaderInFile(ImageReader& reader, uint64_t start, uint64_t length, uint32_t kind,
                      std::vector<uint8_t>* header);

}  // namespace flashimage
