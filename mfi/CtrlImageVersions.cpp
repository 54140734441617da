// The version tables of a controller's active, backup and pending firmware images.
#include <cstring>

#include "mfi/AdapterDataMfi.h"
#include "mfi/CtrlSectionText.h"
#include "mfi/CtrlSections.h"

using namespace ctrlsections;

namespace {

// Builds one json object of component versions for each firmware image of the controller.
// getDualImagesInfo calls getFlashCompInfo before it looks at a component list, and imageVersions
// then turns each list into members named through the prefix table.
struct ImageComponentRow {
    const char* name;  // compared over its own length
    const char* member;
};

const ImageComponentRow imageComponentRows[] = {
    {"BIOS", "BIOS Version"},       {"HIIM", "HIIM Version"},        {"HIIA", "HIIA Version"},
    {"APP ", "FW Version"},         {"NVDT", "NVDATA Version"},      {"BOOT", "BOOT Version"},
    {"CPLD", "CPLD Version"},       {"CTLR", "CTLR Version"},        {"PCLI", "PCLI Version"},
    {"BTBL", "Boot Block Version"}, {"SGFW", "SGFW Version"},        {"MBBL", "Master Boot Block Version"},
    {"CBB ", "CBB Version"},        {"PACKAGE", "FW Package Build"},
};

// The blank in "APP " is part of the match, so "APP" followed directly by a NUL is not found. An
// unknown name gives nullptr.
const char* imageComponentMember(const char* name) {
    for (const ImageComponentRow& row : imageComponentRows)
        if (std::strncmp(name, row.name, std::strlen(row.name)) == 0) return row.member;
    return nullptr;
}

json::Object imageVersions(const FlashCompList& list) {
    json::Object image;
    for (uint32_t i = 0; i < list.count; ++i) {
        const VX_IMAGE_COMPONENT& e = list.entries[i];
        const char* member = imageComponentMember(e.name);
        // Unknown components are skipped. If a name occurs twice, the later version replaces the
        // earlier one under the same key.
        if (member != nullptr) setText(image, member, boundedText(e.version, sizeof(e.version)));
    }
    return image;
}

}  // namespace

int32_t AdapterDataMfi::getDualImagesInfo(json::Object& images) {
    int32_t status = getFlashCompInfo();
    if (status != 0) return status;
    bool pending = getPendingImageCompCount() != 0;
    // Checked before the first member is written, so this -1 leaves images untouched; the backup
    // check below fails with "Active Firmware" already set.
    if (!activeImages().entries || (pending && !pendingImages().entries)) return -1;
    images["Active Firmware"] = imageVersions(activeImages());
    if (ctrlInfoBitSet(2045, 0x02)) {
        if (!backupImages().entries) return -1;
        images["Backup Firmware"] = imageVersions(backupImages());
    }
    if (pending) images["Pending Firmware"] = imageVersions(pendingImages());
    return 0;
}
