// The manufacturing-page save image: "<$#ST#$>", one "<$#PS#$>" section per changed page
// (number and length as "%08d%08d", the NVRAM copy, "<$#PE#$>"), "<$#ED#$>".
#include "libs/quarrix_ir3/Ir3ManPages.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "libs/quarrix_ir3/Ir3Debug.h"
#include "libs/quarrix_ir3/Ir3Pages.h"
#include "libs/quarrix_ir3/Ir3Status.h"
#include "libs/quarrix_ir3/Ir3System.h"
#include "libs/quarrix_ir3/Ir3Transport.h"
#include "qxcore/QxPageNeeds.h"
#include "qxcore/QxPages.h"
#include "qxcore/QxSaveImage.h"

namespace qxir3 {

uint8_t gfilebuffer[kSaveBufferSize];
uint32_t gcurBufOffset = 0;
uint8_t* gConfigImage = nullptr;
uint32_t gConfigFile = 0;
char gsaveFileName[kSaveNameSize];
uint32_t gSaveRestored = 0;

namespace {

const char* const kStartTag = qxcore::kSaveStartTag;
const char* const kEndTag = qxcore::kSaveEndTag;
const char* const kPageTag = qxcore::kSavePageTag;
const char* const kPageEndTag = qxcore::kSavePageEndTag;
const uint32_t kTag = qxcore::kSaveTag;
const uint32_t kSectionHead = qxcore::kSaveSectionHead;

struct FreeDeleter {
    void operator()(uint8_t* p) const { std::free(p); }
};
using HeapPage = std::unique_ptr<uint8_t, FreeDeleter>;

QX_CONFIG_PAGE_REQ_S manRequest(uint32_t ctrlId, uint8_t page, uint8_t* data, uint32_t size) {
    QX_CONFIG_PAGE_REQ_S req;
    std::memset(&req, 0, sizeof(req));
    req.data = data;
    req.size = size;
    PreparePageRequest(&req, ctrlId, kPageManufacturing, 0, page, 0);
    return req;
}

uint32_t pageLength(uint32_t ctrlId, uint8_t page, uint32_t* length) {
    QX_CONFIG_PAGE_REQ_S req = manRequest(ctrlId, page, nullptr, 0);
    uint32_t rval = GetConfigPageSize(&req);
    *length = rval == QX_SUCCESS ? req.size : 0;
    return rval;
}

// Reads a copy (action 5 or 6) into *buffer of length bytes; the reader may hand back a larger one.
// A read that fails is asked once more, its length again.
uint32_t ReadManPageCopy(uint32_t ctrlId, uint8_t page, uint32_t length, uint8_t action, HeapPage* buffer) {
    QX_CONFIG_PAGE_REQ_S req = manRequest(ctrlId, page, buffer->release(), length);
    uint32_t rval = qxcore::AskOnceMore(
        [&] {
            req.size = length;
            return GetConfigPage(&req, action);
        },
        qxcore::PageAskedAgain, [&] { ForgetPageLength(&req); });
    buffer->reset(req.data);
    return rval;
}

uint32_t WriteManPageToNvram(uint32_t ctrlId, uint8_t page, uint32_t length, uint8_t* buffer) {
    QX_CONFIG_PAGE_REQ_S req = manRequest(ctrlId, page, buffer, length);
    return WriteConfigPage(&req, kActionWriteNvram);
}

// Text at the offset without its NUL (the buffer is pre-blanked).
void putText(const char* text) {
    size_t n = std::strlen(text);
    std::memcpy(gfilebuffer + gcurBufOffset, text, n);
    gcurBufOffset += static_cast<uint32_t>(n);
}

}  // namespace

void ResetSaveState() {
    gcurBufOffset = 0;
    std::free(gConfigImage);
    gConfigImage = nullptr;
    gConfigFile = 0;
    std::memset(gfilebuffer, 0, sizeof(gfilebuffer));
    std::memset(gsaveFileName, 0, sizeof(gsaveFileName));
    gSaveRestored = 0;
}

int ComparePageData(const uint8_t* a, const uint8_t* b, uint32_t length) {
    for (uint32_t i = 0; i < length; ++i) {
        if (a[i] != b[i]) {
            QXDebugLog("ComparePageData : Mismatch at page length 0x%x\n", i);
            return 0;
        }
    }
    return 1;
}

int CovertDec(const char* text, uint32_t* value) {
    uint32_t v = 0;
    if (text[0] == '\0') {
        *value = 0;
        return 0;
    }
    for (const char* c = text; *c != '\0'; ++c) {
        if (*c < '0' || *c > '9') {
            *value = v;
            return 0;
        }
        uint32_t next = v * 10u + static_cast<uint32_t>(*c - '0');
        if (next < v) {
            QXDebugLog("CovertDec: Value Overwrapped");
            return 0;
        }
        v = next;
    }
    *value = v;
    return 1;
}

int MatchFileTag(const uint8_t* at, const char* tag) { return qxcore::MatchSaveTag(at, tag); }

int GeneratSaveFileName(uint32_t ctrlId) {
    HeapPage page5(static_cast<uint8_t*>(std::calloc(1, 32)));
    if (!page5) {
        QXDebugLog("GeneratSaveFileName: Memory alloc pMnfPage5 failed\n");
        std::snprintf(gsaveFileName, sizeof(gsaveFileName), "%s", qxcore::kSaveDummyName);
    } else {
        uint8_t* raw = page5.release();
        uint32_t rval = ReadPage(ctrlId, kPageManufacturing, 0, 5, 0, &raw, 32, nullptr, qxcore::kIr3SaveNameMfgPage5);
        page5.reset(raw);
        if (rval != QX_SUCCESS) {
            QXDebugLog("\tERROR: Cannot Determine SASADDRESS To Generate the filename to save Configuration.\n\n");
            std::snprintf(gsaveFileName, sizeof(gsaveFileName), "%s", qxcore::kSaveDummyName);
        } else {
            qxcore::SaveFileName(raw, gsaveFileName, sizeof(gsaveFileName));
        }
    }
    QXDebugLog("\tThe configuration will be saved to file : %s.\n\n", gsaveFileName);
    return 1;
}

uint32_t CompareManPageToSave(uint32_t ctrlId, uint8_t page) {
    uint32_t length = 0;
    uint32_t rval = pageLength(ctrlId, page, &length);
    if (rval != QX_SUCCESS || length == 0) {
        QXDebugLog(
            "CompareManPageToSave : Returning without saving the Manpage pageNumber = %d length = %d rval = %d\n", page,
            length, rval);
        return rval;
    }
    HeapPage nvram(static_cast<uint8_t*>(std::calloc(1, length)));
    HeapPage defaults(static_cast<uint8_t*>(std::calloc(1, length)));
    if (!nvram || !defaults) return QX_ERR_MEMORY_ALLOC_FAILED;
    rval = ReadManPageCopy(ctrlId, page, length, kActionReadNvram, &nvram);
    if (rval == QX_SUCCESS) {
        QXDebugDump("NVRAM Page", nvram.get(), length);
        rval = ReadManPageCopy(ctrlId, page, length, kActionReadDefault, &defaults);
        if (rval == QX_SUCCESS) QXDebugDump("Default Page", defaults.get(), length);
    }
    int same = rval != QX_SUCCESS ? 1 : ComparePageData(nvram.get(), defaults.get(), length);
    QXDebugLog("CompareManPageToSave : Man Page %d in NVRAM and Default region are same = %d\n", page, same);
    if (same) return rval;
    // The section and the end tag that follows the last one must stay inside the buffer.
    if (static_cast<uint64_t>(gcurBufOffset) + kSectionHead + length + kTag + kTag + 1 > kSaveBufferSize) {
        QXDebugLog("CompareManPageToSave : Save buffer full, page %d not saved\n", page);
        return QX_ERR_INCORRECT_DATA_SIZE;
    }
    gcurBufOffset += qxcore::PutSaveSection(gfilebuffer + gcurBufOffset, page, nvram.get(), length);
    return QX_SUCCESS;
}

int SaveManPages(uint32_t ctrlId) {
    std::memset(gsaveFileName, 0, sizeof(gsaveFileName));
    GeneratSaveFileName(ctrlId);
    gcurBufOffset = 0;
    std::memset(gfilebuffer, 0x20, sizeof(gfilebuffer));
    putText(kStartTag);
    int result = 1;
    for (uint32_t page = 0; page < gMaxManPage; ++page)
        if (CompareManPageToSave(ctrlId, static_cast<uint8_t>(page)) == QX_ERR_INCORRECT_DATA_SIZE) result = 0;
    putText(kEndTag);
    gfilebuffer[gcurBufOffset] = '\0';
    if (result == 0) return 0;
    // Created or replaced whole; a link in its place is never written through.
    int why = 0;
    int written = qxcore::WriteSaveFile(gsaveFileName, gfilebuffer, gcurBufOffset, &why);
    if (written == qxcore::kSaveFileNotCreated) {
        QXDebugLog("SaveManPages : Could not create the file %s, errno = %d\n", gsaveFileName, why);
    } else if (written == qxcore::kSaveFileNotWritten) {
        QXDebugLog("SaveManPages : fwrite Failed to write\n");
        result = 0;
    }
    QXDebugLog("SaveManPages : Exit\n");
    return result;
}

int CheckIfPageExistsAndRestore(uint32_t ctrlId, const uint8_t* data, uint16_t page, uint16_t length) {
    uint32_t newLength = 0;
    uint32_t rval = pageLength(ctrlId, static_cast<uint8_t>(page), &newLength);
    if (rval != QX_SUCCESS || newLength < 2) {
        QXDebugLog("CheckIfPageExistsAndRestore : Error for page %2d. Going for next page if any.\n", page);
        return 1;
    }
    HeapPage copy(static_cast<uint8_t*>(std::calloc(1, newLength)));
    if (!copy) {
        QXDebugLog("CheckIfPageExistsAndRestore : Could not allocate memory for Manufacturing page %2d Restored\n",
                   page);
        return 1;
    }
    rval = ReadManPageCopy(ctrlId, static_cast<uint8_t>(page), newLength, kActionReadNvram, &copy);
    if (rval != QX_SUCCESS) {
        // Nothing is written over a copy that could not be read.
        QXDebugLog("CheckIfPageExistsAndRestore : Manufacturing page %2d Does not exist\n", page);
        return 1;
    }
    uint32_t n = length <= newLength ? length : newLength;
    std::memcpy(copy.get(), data, n);
    rval = WriteManPageToNvram(ctrlId, static_cast<uint8_t>(page), newLength, copy.get());
    if (rval == QX_SUCCESS)
        QXDebugLog("CheckIfPageExistsAndRestore : Manufacturing page %2d Restored\n", page);
    else
        QXDebugLog("CheckIfPageExistsAndRestore : Manufacturing page %2d Not Restored\n", page);
    return 1;
}

int RestoreManPages(uint32_t ctrlId) {
    if (gConfigFile == 0 || gConfigImage == nullptr || gcurBufOffset <= kTag) {
        QXDebugLog("RestoreManPages: Buffer To Restore Do Not Have Valid Restore File Tag \n");
        return 0;
    }
    const uint8_t* image = gConfigImage;
    const uint32_t size = gcurBufOffset;
    uint32_t at = MatchFileTag(image, kStartTag) ? kTag : size;
    while (at + kTag <= size) {
        if (MatchFileTag(image + at, kEndTag)) {
            QXDebugLog("RestoreManPages: Reached end of file buffer\n");
            break;
        }
        if (!MatchFileTag(image + at, kPageTag)) {
            ++at;
            continue;
        }
        if (at + kSectionHead > size) break;
        char field[9];
        uint32_t number = 0, length = 0;
        std::memcpy(field, image + at + 8, 8);
        field[8] = '\0';
        int okNumber = CovertDec(field, &number);
        std::memcpy(field, image + at + 16, 8);
        int okLength = okNumber ? CovertDec(field, &length) : 0;
        if (!okNumber || !okLength) {
            at += kTag + 1;
            continue;
        }
        QXDebugLog("RestoreManPages : pgnum = %d, pgsize = %d\n", number, length);
        const uint32_t data = at + kSectionHead;
        if (length > size - data) break;
        const uint32_t end = data + length;
        if (end + kTag <= size && MatchFileTag(image + end, kPageEndTag))
            CheckIfPageExistsAndRestore(ctrlId, image + data, static_cast<uint16_t>(number),
                                        static_cast<uint16_t>(length));
        at = end + kTag;
    }
    std::free(gConfigImage);
    gConfigImage = nullptr;
    gSaveRestored = 1;
    QXDebugLog("RestoreManPages: Manufacturing Pages Update Completed.\n");
    return 1;
}

int StoreOrRestoreConfigPage(uint32_t ctrlId, uint8_t action) {
    int result = 0;
    if (action == kSaveAction) {
        QXDebugLog("StoreOrRestoreConfigPage : Entry\n");
        if (gConfigFile == 1) return 0;
        result = SaveManPages(ctrlId);
        if (result == 1) {
            gConfigFile = 1;
            gConfigImage = static_cast<uint8_t*>(std::malloc(gcurBufOffset));
            if (gConfigImage == nullptr) {
                gConfigFile = 0;
                result = 0;
            } else {
                std::memcpy(gConfigImage, gfilebuffer, gcurBufOffset);
            }
        }
        if (result == 0) QXDebugLog("StoreOrRestoreConfigPage : ERROR:  Saving Manufacturing Pages failed!\n\n");
    } else if (action == kRestoreAction) {
        if (gConfigFile != 1) return 0;
        QXDebugLog("StoreOrRestoreConfigPage : Restoring Manufacturing Pages.\n\n");
        result = RestoreManPages(ctrlId);
        if (result == 1) {
            QXDebugLog("StoreOrRestoreConfigPage : Restored Manufacturing Pages.\n\n");
            QXDebugLog("StoreOrRestoreConfigPage : Resetting Adapter...\n");
            if (ResetControllerFunc(ctrlId) == QX_SUCCESS)
                QXDebugLog("StoreOrRestoreConfigPage : Adapter Successfully Reset.\n\n");
            else
                QXDebugLog("StoreOrRestoreConfigPage : Adapter Reset Failed!\n\n");
        } else {
            QXDebugLog("StoreOrRestoreConfigPage : ERROR:  Restoring Manufacturing Pages failed!\n\n");
        }
    } else {
        return 0;
    }
    QXDebugLog("StoreOrRestoreConfigPage : Exit\n");
    return result;
}

int DeleteSaveFile() {
    if (gsaveFileName[0] == '\0') return 0;
    return qxcore::RemoveSaveFile(gsaveFileName);
}

}  // namespace qxir3
