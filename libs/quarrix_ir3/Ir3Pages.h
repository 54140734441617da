// Message requests of the IR3 library: configuration pages through the page-length cache, the
// expected page lengths, RAID actions, the RAID configuration page and the IOC facts.
#pragma once

#include <cstdint>

namespace qxcore {
struct PageEntries;
}

namespace qxir3 {

enum : uint8_t {
    kActionHeader = 0,
    kActionReadCurrent = 1,
    kActionWriteCurrent = 2,
    kActionWriteNvram = 4,
    kActionReadDefault = 5,
    kActionReadNvram = 6,
};

enum : uint8_t {
    kPageIoUnit = 0,
    kPageIoc = 1,
    kPageBios = 2,
    kPageRaidVolume = 8,
    kPageManufacturing = 9,
    kPageRaidPhysDisk = 10,
    kPageExtended = 15,
};
enum : uint8_t {
    kExtSasIoUnit = 16,
    kExtSasExpander = 17,
    kExtSasDevice = 18,
    kExtSasPhy = 19,
    kExtLog = 20,
    kExtEnclosure = 21,
    kExtRaidConfig = 22,
};

const uint32_t kConfigTemplate = 28;
const uint32_t kReplySize = 256;
const uint32_t kActiveRaidConfig = 0x20000000;

// A page request; data is heap memory that GetConfigPage may enlarge with realloc.
struct QX_CONFIG_PAGE_REQ_S {
    uint8_t* data;
    uint32_t ctrlId;
    uint32_t size;  // in: the buffer's size; out: the page length
    uint8_t request[kConfigTemplate];
};

// A RAID action as the caller fills it.
struct QX_RAID_ACTION_S {
    uint8_t* data;
    uint32_t ctrlId;
    uint32_t dataSize;
    uint8_t request[20];
    uint8_t direction;  // 0 a data-in buffer, 1 data sent
    uint8_t reply[44];
};

// Fills the template for a page.
void PreparePageRequest(QX_CONFIG_PAGE_REQ_S* req, uint32_t ctrlId, uint8_t type, uint8_t extType, uint8_t number,
                        uint32_t address);
uint32_t GetConfigPageSize(QX_CONFIG_PAGE_REQ_S* req);
// Drops the cached length of a page: its next read asks the length again.
void ForgetPageLength(const QX_CONFIG_PAGE_REQ_S* req);
void ForgetPage(uint32_t ctrlId, uint8_t type, uint8_t extType, uint8_t number, uint32_t address);
uint32_t GetConfigPage(QX_CONFIG_PAGE_REQ_S* req, uint8_t action);
uint32_t WriteConfigPage(QX_CONFIG_PAGE_REQ_S* req, uint8_t action);
uint32_t RaidActionRequest(QX_RAID_ACTION_S* action);

// Reads one current page into *buffer (heap, `size` bytes; may be replaced by a longer one);
// *length gets the page length when given. A page shorter than `need`, the bytes the caller takes
// from it, or than the entries its own count gives (`entries`), is refused as short (kPageShortAnswer). A read that fails is asked once more; "the page
// is not there" too where the caller knows it is (notThereFails: a page of a handle the adapter gave).
uint32_t ReadPage(uint32_t ctrlId, uint8_t type, uint8_t extType, uint8_t number, uint32_t address, uint8_t** buffer,
                  uint32_t size, uint32_t* length = nullptr, uint32_t need = 0, bool notThereFails = false,
                  const qxcore::PageEntries* entries = nullptr);

// Expected page length in bytes, 0 when the page has none.
uint32_t ExpectedPageLength(uint8_t typeOrExtType, uint8_t number);
void BuildConfigPageSizes();

// The RAID configuration page 0 at address (buffer of 56 bytes or more, may be replaced).
// *length (when given) gets the page length, 0 for no page; `entries` as for ReadPage.
uint32_t GetRaidConfigPage(uint32_t ctrlId, uint32_t address, uint8_t** buffer, uint32_t size,
                           uint32_t* length = nullptr, const qxcore::PageEntries* entries = nullptr);
uint32_t GetNumberOfNativeVolumes(uint32_t ctrlId, uint32_t* count);
// The volumes of every configuration flagged foreign.
uint32_t GetNumberOfForeignVolumes(uint32_t ctrlId, uint32_t* count);
uint32_t GetVolumePage0(uint32_t ctrlId, uint16_t volumeHandle, uint8_t** buffer);
uint32_t GetPhysDiskPage0(uint32_t ctrlId, uint8_t physDiskNum, uint8_t** buffer);
uint32_t GetIOCFacts(uint32_t ctrlId, uint8_t* reply68);

// "%.8x%.8x", high word first, into 17 bytes.
void SasAddressText(uint64_t address, char* text17);

}  // namespace qxir3
