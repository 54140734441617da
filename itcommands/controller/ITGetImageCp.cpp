// The get command of an IT-family adapter. The output file is written only after a good upload, so a
// failed one leaves none.
#include "itcommands/controller/ITGetImageCp.h"

#include "access/QuarrixItDp.h"
#include "base/UserFile.h"
#include "command/CmdObject.h"
#include "command/KeyValueQuery.h"
#include "command/TokenIds.h"
#include "commands/common/ITUtils.h"
#include "dispatch/DispatchOutput.h"
#include "log/DebugLog.h"

namespace {

const uint8_t kUploadCtrlImage = 44;
// The exit status of a run whose output file cannot be created.
const int kCreateFailed = 1;

struct ImageRow {
    uint16_t token;
    uint8_t imageType;
    const char* debugLine;
    const char* success;
    const char* failure;
};

// Tested in this order; the first option present wins.
const ImageRow kImageRows[] = {
    {TOKEN_BIOS, 2, "ITGetImageCp::process - Uploading BIOS image", "Upload BIOS Success ", "Upload BIOS Failed."},
    {TOKEN_FIRMWARE, 0, "ITGetImageCp::process - Uploading firmware image", "Upload firmware Success",
     "Upload firmware Failed."},
    {TOKEN_FWBACKUP, 5, "ITGetImageCp::process - Uploading FWBACKUP image", "Upload firmware Back Up Success",
     "Upload firmware Back Up Failed."},
    {TOKEN_NVDATA, 3, "ITGetImageCp::process - Uploading NVDATA image", "Upload NVDATA Success",
     "Upload NVDATA Failed."},
    {TOKEN_MPB, 6, "ITGetImageCp::process - Uploading MPB image", "Upload MPB Success", "Upload MPB Failed."},
    {TOKEN_FLASH, 10, "ITGetImageCp::process - Uploading flash image", "Upload Flash Success", "Upload Flash Failed."},
};

// The IR3 library reads the image type at packet byte 16.
void setImageType(QxLibCmdParam* packet, uint8_t libraryType, uint8_t imageType) {
    packet->cmdParam_1b[0] = imageType;
    if (libraryType == ctrltype::kIr3Library) packet->cmdParam_1b[8] = imageType;
}

}  // namespace

int ITGetImageCp::uploadImage(CpController* cpController, uint8_t imageType, std::vector<uint8_t>* image) {
    const ITTarget t = ITUtils::targetOf(cpController);
    QuarrixItDp* provider = QuarrixItDp::getInstance(t.type);
    if (provider == nullptr) {
        handleConsoleText(-1, "Failed to Get the Length of Image.\n");
        return -1;
    }
    QxLibCmdParam query = makeLibPacket(QX_CMDTYPE_CONTROLLER, kUploadCtrlImage, t.ctrlId, nullptr, 0);
    setImageType(&query, t.type, imageType);
    int status = provider->processLibCommand(&query);
    if (status != 0) {
        handleConsoleText(-1, "Failed to Get the Length of Image.\n");
        return status;
    }
    // An empty image still goes with a buffer, so the transfer is never taken for a size query.
    image->assign(query.dataSize != 0 ? query.dataSize : 1, 0);
    QxLibCmdParam transfer =
        makeLibPacket(QX_CMDTYPE_CONTROLLER, kUploadCtrlImage, t.ctrlId, image->data(), query.dataSize);
    setImageType(&transfer, t.type, imageType);
    status = provider->processLibCommand(&transfer);
    if (status != 0) {
        image->clear();
        handleConsoleText(-1, "Failed to upload the image \n");
        return status;
    }
    image->resize(query.dataSize);
    return 0;
}

int ITGetImageCp::process(CpController* cpController, CmdObject* cmd) {
    debugLog(3, "Entering ITGetImageCp::process");
    KeyValueQuery options(cmd->getKeyValueList());
    const KeyValue* fileOption = options.get(TOKEN_FILEPATH, 0);
    const std::string path = fileOption != nullptr ? fileOption->getValue() : std::string();
    const ImageRow* row = nullptr;
    for (const ImageRow& r : kImageRows) {
        if (options.count(r.token) != 0) {
            row = &r;
            break;
        }
    }
    if (row == nullptr) {
        debugLog(3, "Exiting ITGetImageCp::process");
        return 0;
    }
    // A file that cannot be written ends the command before the adapter is asked anything.
    int why = userfile::checkTarget(path);
    if (why == 0) {
        debugLog(4, "%s", row->debugLine);
        std::vector<uint8_t> image;
        const int status = uploadImage(cpController, row->imageType, &image);
        if (status != 0) {
            handleOuput(status, row->failure);
            debugLog(3, "Exiting ITGetImageCp::process");
            return status;
        }
        why = userfile::replace(path, image.data(), image.size());
    }
    if (why != 0) {
        // The file and the reason on standard error, then the line of the command.
        debugLog(1, "Unable to create temporary file '%s'", path.c_str());
        noteFileRefusal(path, why);
        return failOnStandardError(kCreateFailed, "Unable to create temporary file '" + path + "'\n");
    }
    handleOuput(0, row->success);
    debugLog(3, "Exiting ITGetImageCp::process");
    return 0;
}
