// The version tables of a controller's active, backup and pending firmware images.
#include <cstring>

#include "commands/common/CtrlSectionText.h"
#include "commands/common/CtrlSections.h"
#include "mfi/AdapterDataMfi.h"

namespace ctrlsections {

namespace {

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
        if (member != nullptr) setText(image, member, boundedText(e.version, sizeof(e.version)));
    }
    return image;
}

}  // namespace

int32_t getDualImagesInfo(AdapterDataMfi& data, json::Object& images) {
    int32_t status = data.getFlashCompInfo();
    if (status != 0) return status;
    bool pending = data.getPendingImageCompCount() != 0;
    if (!data.activeImages().entries || (pending && !data.pendingImages().entries)) return -1;
    images["Active Firmware"] = imageVersions(data.activeImages());
    if (data.ctrlInfoBitSet(2045, 0x02)) {
        if (!data.backupImages().entries) return -1;
        images["Backup Firmware"] = imageVersions(data.backupImages());
    }
    if (pending) images["Pending Firmware"] = imageVersions(data.pendingImages());
    return 0;
}

}  // namespace ctrlsections
