// Manufacturing-page save image and file: start tag, page records ("<$#PS#$>", page number and
// length as eight decimal digits each, the page, "<$#PE#$>"), end tag.
#include "libs/quarrix_it/ItManPages.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "libs/quarrix_it/ItImage.h"
#include "libs/quarrix_it/ItLog.h"
#include "libs/quarrix_it/ItOs.h"
#include "libs/quarrix_it/ItPages.h"
#include "libs/quarrix_it/ItState.h"
#include "libs/quarrix_it/ItTransport.h"
#include "qxcore/QxSaveImage.h"

namespace qxit {

uint8_t gfilebuffer[kSaveBufferSize];
uint32_t gcurBufOffset = 0;
uint8_t* gConfigImage = nullptr;
uint32_t gConfigFile = 0;
char gsaveFileName[24] = {0};

namespace {

using qxcore::kSaveDummyName;
using qxcore::kSaveEndTag;
using qxcore::kSavePageEndTag;
using qxcore::kSavePageTag;
using qxcore::kSaveStartTag;
const uint8_t kPageTypeManufacturing = 9;
const uint32_t kRestoreResetDelayMs = 20000;

using Owned = std::unique_ptr<uint8_t, void (*)(void*)>;

// The page's length from its header request; 0 when the request failed.
uint32_t pageLength(uint32_t ctrlId, uint8_t page, QX_CONFIG_PAGE_REQ_S* req, uint32_t* rval) {
    std::memset(req, 0, sizeof(*req));
    PreparePageRequest(req, ctrlId, kPageTypeManufacturing, 0, page, 0);
    *rval = GetConfigPageSize(req);
    return *rval == QX_SUCCESS ? req->dataLen : 0;
}

}  // namespace

void ResetSaveState() {
    gcurBufOffset = 0;
    std::free(gConfigImage);
    gConfigImage = nullptr;
    gConfigFile = 0;
    std::memset(gfilebuffer, 0, sizeof(gfilebuffer));
    std::memset(gsaveFileName, 0, sizeof(gsaveFileName));
}

uint32_t GenerateSaveFileName(uint32_t ctrlId) {
    QXLOG(kLogTrace, "Entry");
    uint8_t* raw = nullptr;
    uint32_t length = 0;
    uint32_t rval = ReadPage(ctrlId, kPageTypeManufacturing, 0, 5, 0, kActionReadCurrent, &raw, 32, &length);
    Owned page(raw, std::free);
    if (raw == nullptr) {
        QXLOG(kLogError, "Memory alloc pMnfPage5 failed");
        std::snprintf(gsaveFileName, sizeof(gsaveFileName), "%s", kSaveDummyName);
    } else if (rval != QX_SUCCESS || length < 24) {
        std::snprintf(gsaveFileName, sizeof(gsaveFileName), "%s", kSaveDummyName);
        QXLOG(kLogError, "Cannot Determine SASADDRESS To Generate the filename to save Configuration.");
    } else {
        qxcore::SaveFileName(raw, gsaveFileName, sizeof(gsaveFileName));
    }
    QXLOG(kLogInfo, "\tThe configuration will be saved to file : %s.", gsaveFileName);
    QXLOG(kLogTrace, "Exit");
    return 1;
}

uint32_t CompareManPageToSave(uint32_t ctrlId, uint8_t page) {
    QXLOG(kLogTrace, "Entry");
    QX_CONFIG_PAGE_REQ_S req;
    uint32_t rval = 0;
    const uint32_t length = pageLength(ctrlId, page, &req, &rval);
    QXLOG(kLogInfo, "rval of getconfigPageSize = 0x%x", rval);
    QXLOG(kLogInfo, "Got man page 0x%x information and Length = 0x%x", page, length);
    if (rval != QX_SUCCESS || length == 0) {
        QXLOG(kLogInfo, "Returning without saving the Manpage pageNumber = 0x%x length = 0x%x rval = 0x%x", page,
              length, rval);
        return 1;
    }
    QXLOG(kLogInfo, "Trying to fetch NVRAM and Default region");
    uint8_t* nvramRaw = nullptr;
    uint8_t* defaultRaw = nullptr;
    uint32_t nvramLength = 0, defaultLength = 0;
    rval = ReadPage(ctrlId, kPageTypeManufacturing, 0, page, 0, kActionReadNvram, &nvramRaw, length, &nvramLength);
    Owned nvram(nvramRaw, std::free);
    if (nvramRaw == nullptr) {
        QXLOG(kLogInfo, "Man Page 0x%x in NVRAM and Default region are same = 0x%x", page, 1u);
        return 0;
    }
    QXLOG(kLogInfo, "NVRAM 0x%x Man page ", page);
    QXHexDump(kLogData, "NVRAM Page", nvramRaw, length);
    uint32_t same = 1;
    if (rval == QX_SUCCESS) {
        rval = ReadPage(ctrlId, kPageTypeManufacturing, 0, page, 0, kActionReadDefault, &defaultRaw, length,
                        &defaultLength);
        Owned defaults(defaultRaw, std::free);
        if (defaultRaw == nullptr) return 0;
        QXLOG(kLogInfo, "Default 0x%x Man page ", page);
        QXHexDump(kLogData, "Default Page", defaultRaw, length);
        if (rval == QX_SUCCESS) same = static_cast<uint32_t>(ComparePageData(nvramRaw, defaultRaw, length));
    }
    QXLOG(kLogInfo, "Man Page 0x%x in NVRAM and Default region are same = 0x%x", page, same);
    // A record that would leave no room for itself and the end tag is not added.
    const uint64_t record = 32ull + length;
    if (rval == QX_SUCCESS && same == 0) {
        if (gcurBufOffset + record + 8 <= kSaveBufferSize) {
            gcurBufOffset += qxcore::PutSaveSection(gfilebuffer + gcurBufOffset, page, nvramRaw, length);
        } else {
            QXLOG(kLogError, "No room for man page 0x%x of length 0x%x", page, length);
        }
    }
    QXLOG(kLogTrace, "Exit");
    return rval;
}

uint32_t SaveManPages(uint32_t ctrlId) {
    QXLOG(kLogTrace, "SaveManPages : Entry");
    std::memset(gsaveFileName, 0, sizeof(gsaveFileName));
    GenerateSaveFileName(ctrlId);
    gcurBufOffset = 0;
    std::memset(gfilebuffer, 0x20, sizeof(gfilebuffer));
    std::memcpy(gfilebuffer, kSaveStartTag, 8);
    gcurBufOffset = 8;
    QXLOG(kLogInfo, "gMaxManPage 0x%x", gMaxManPage);
    for (uint32_t page = 0; page < gMaxManPage; ++page) {
        QXLOG(kLogInfo, "Getting 0x%x Man page information", page);
        CompareManPageToSave(ctrlId, static_cast<uint8_t>(page));
        QXLOG(kLogInfo, "Finished getting 0x%x man page information", page);
    }
    std::memcpy(gfilebuffer + gcurBufOffset, kSaveEndTag, 8);
    gcurBufOffset += 8;
    // Created or replaced whole; a file that cannot be created is skipped: the restore uses the
    // image held in memory.
    int why = 0;
    if (qxcore::WriteSaveFile(gsaveFileName, gfilebuffer, gcurBufOffset, &why) == qxcore::kSaveFileNotWritten) {
        QXLOG(kLogError, "fwrite Failed to write");
        return 0;
    }
    QXLOG(kLogTrace, "Exit");
    return 1;
}

uint32_t CheckIfPageExistsAndRestore(uint32_t ctrlId, const uint8_t* data, uint16_t page, uint16_t length) {
    QX_CONFIG_PAGE_REQ_S req;
    uint32_t rval = 0;
    const uint32_t size = pageLength(ctrlId, static_cast<uint8_t>(page), &req, &rval);
    if (rval != QX_SUCCESS || size < 2) {
        QXLOG(kLogError, "CheckIfPageExistsAndRestore : Error for page %2d. Going for next page if any.", page);
        return 1;
    }
    uint8_t* raw = nullptr;
    uint32_t readLength = 0;
    rval = ReadPage(ctrlId, kPageTypeManufacturing, 0, static_cast<uint8_t>(page), 0, kActionReadNvram, &raw, size,
                    &readLength);
    Owned current(raw, std::free);
    if (raw == nullptr) {
        QXLOG(kLogError, "CheckIfPageExistsAndRestore : Could not allocate memory for Manufacturing page %2d Restored",
              page);
        return 1;
    }
    if (rval != QX_SUCCESS) {
        QXLOG(kLogError, "CheckIfPageExistsAndRestore : Manufacturing page %2d Does not exist", page);
        return 1;
    }
    const uint32_t n = size < length ? size : length;
    std::memcpy(raw, data, n);
    req.pData = raw;
    req.dataLen = n;
    rval = WriteConfigPage(&req, kActionWriteNvram);
    if (rval == QX_SUCCESS)
        QXLOG(kLogInfo, "CheckIfPageExistsAndRestore : Manufacturing page %2d Restored", page);
    else
        QXLOG(kLogError, "CheckIfPageExistsAndRestore : Manufacturing page %2d Not Restored", page);
    return 1;
}

uint32_t RestoreManPages(uint32_t ctrlId) {
    if (gConfigFile == 0 || gConfigImage == nullptr || gcurBufOffset <= 8) {
        QXLOG(kLogError, "Buffer To Restore Do Not Have Valid Restore File Tag ");
        return 0;
    }
    const uint8_t* image = gConfigImage;
    const uint32_t end = gcurBufOffset;
    if (CompareTag8(image, kSaveStartTag)) {
        uint32_t p = 8;
        while (end - p >= 8) {
            if (CompareTag8(image + p, kSaveEndTag)) {
                QXLOG(kLogInfo, "Reached end of file buffer");
                break;
            }
            if (!CompareTag8(image + p, kSavePageTag) || end - p < 32) {
                ++p;
                continue;
            }
            char pageText[9] = {0}, lengthText[9] = {0};
            std::memcpy(pageText, image + p + 8, 8);
            std::memcpy(lengthText, image + p + 16, 8);
            uint32_t page = 0, length = 0;
            if (!ConvertDec(pageText, &page) || !ConvertDec(lengthText, &length)) {
                p += 9;
                continue;
            }
            QXLOG(kLogInfo, "RestoreManPages : pgnum = 0x%x, pgsize = 0x%x", page, length);
            // A record that runs past the image ends the scan.
            if (static_cast<uint64_t>(p) + 32 + length > end) break;
            if (CompareTag8(image + p + 24 + length, kSavePageEndTag))
                CheckIfPageExistsAndRestore(ctrlId, image + p + 24, static_cast<uint16_t>(page),
                                            static_cast<uint16_t>(length));
            p += 32 + length;
        }
    }
    std::free(gConfigImage);
    gConfigImage = nullptr;
    QXLOG(kLogTrace, "Exit");
    return 1;
}

uint32_t StoreOrRestoreConfigPage(uint32_t ctrlId, uint8_t mode) {
    QXLOG(kLogTrace, "Entry");
    uint32_t result = 0;
    if (mode == kSaveMode && gConfigFile == 0) {
        if (SaveManPages(ctrlId) == 1) {
            gConfigFile = 1;
            gConfigImage = static_cast<uint8_t*>(std::malloc(gcurBufOffset));
            if (gConfigImage == nullptr) {
                gConfigFile = 0;
            } else {
                std::memcpy(gConfigImage, gfilebuffer, gcurBufOffset);
                result = 1;
            }
        } else {
            QXLOG(kLogError, "Saving Manufacturing Pages failed!");
        }
    } else if (mode == kRestoreMode && gConfigFile == 1) {
        QXLOG(kLogInfo, "Restoring Manufacturing Pages.");
        if (RestoreManPages(ctrlId) == 1) {
            QXLOG(kLogInfo, "Restored Manufacturing Pages. Resetting Adapter...");
            QXMsSleep(kRestoreResetDelayMs);
            if (ResetControllerFunc(ctrlId) == 0)
                QXLOG(kLogInfo, "Adapter Successfully Reset.");
            else
                QXLOG(kLogError, "Adapter Reset Failed!");
            result = 1;
        } else {
            QXLOG(kLogError, "Restoring Manufacturing Pages failed!");
        }
    }
    QXLOG(kLogTrace, "Exit, retVal = 0x%x", result);
    return result;
}

int DeleteSaveFile() {
    if (gsaveFileName[0] == '\0') return 0;
    QXLOG_AS("FlashCtrlFirmware", kLogInfo, "Deleting the file = %s", gsaveFileName);
    int error = qxcore::RemoveSaveFile(gsaveFileName);
    if (error != 0) {
        QXLOG_AS("FlashCtrlFirmware", kLogError, "unlink() failed, errno = 0x%x", static_cast<unsigned>(error));
        return -1;
    }
    QXLOG_AS("FlashCtrlFirmware", kLogInfo, "File deleted successfully");
    return 0;
}

}  // namespace qxit
