// Message-interface requests: configuration pages, IOC facts, SAS IO unit control, and the
// driver requests for adapter information and events.
#pragma once

#include <cstdint>

namespace qxit {

// Configuration-page actions.
enum : uint8_t {
    kActionHeader = 0,
    kActionReadCurrent = 1,
    kActionWriteCurrent = 2,
    kActionDefault = 3,
    kActionWriteNvram = 4,
    kActionReadDefault = 5,
    kActionReadNvram = 6,
};

const uint8_t kPageTypeExtended = 15;
const uint8_t kExtPageLog = 0x14;
const uint32_t kConfigFrameSize = 28;
const uint32_t kReplySize = 256;

// The caller's page request; pData is a heap buffer the reader may replace with a larger one.
struct QX_CONFIG_PAGE_REQ_S {
    uint8_t* pData;
    uint32_t ctrlId;
    uint32_t dataLen;
    uint8_t request[kConfigFrameSize];
};

// A request for the page of the given type, number and address.
void PreparePageRequest(QX_CONFIG_PAGE_REQ_S* req, uint32_t ctrlId, uint8_t pageType, uint8_t extPageType,
                        uint8_t pageNumber, uint32_t pageAddress);

uint32_t GetConfigPageSize(QX_CONFIG_PAGE_REQ_S* req);
// Drops the cached length of the request's page: its next read asks the length again.
void ForgetPageLength(const QX_CONFIG_PAGE_REQ_S* req);
void ForgetPage(uint32_t ctrlId, uint8_t pageType, uint8_t extPageType, uint8_t pageNumber, uint32_t pageAddress);
uint32_t GetConfigPage(QX_CONFIG_PAGE_REQ_S* req, uint8_t action);
uint32_t WriteConfigPage(QX_CONFIG_PAGE_REQ_S* req, uint8_t action);
// Reads one page into *buffer (heap, initial size given; replaced when the page is longer).
// *length gets the page's own length (the initial size when the read failed). A page shorter than
// `need`, the bytes the caller takes from it, is refused as short (kPageShortAnswer). A read that
// fails is asked once more; "the page is not there" too where the caller knows it is
// (notThereFails: a page of a handle the adapter gave).
uint32_t ReadPage(uint32_t ctrlId, uint8_t pageType, uint8_t extPageType, uint8_t pageNumber, uint32_t pageAddress,
                  uint8_t action, uint8_t** buffer, uint32_t initialSize, uint32_t* length, uint32_t need = 0,
                  bool notThereFails = false);

uint32_t GetIOCFacts(uint32_t ctrlId, uint8_t* reply68);
uint32_t GetIOCPage0(uint32_t ctrlId, uint8_t** page);
uint32_t DoIoUnitControlRequestResponse(uint8_t phy, uint32_t ctrlId, uint8_t operation, uint8_t* reply20);

uint32_t GetAdapterInfoCommon(uint32_t ctrlId, uint8_t* record80);
uint32_t GetEventQuery(uint32_t ctrlId, uint8_t* record20);
uint32_t EnableEvent(uint32_t ctrlId, uint8_t* record16);
uint32_t GetEventsPageFunc(uint32_t ctrlId, uint8_t* buffer, uint32_t length);

}  // namespace qxit
