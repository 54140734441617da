// The controller data object: mux modes, connectors, phys, PCIe lanes and configuration pages.
// Every firmware count is bounded by the room of its record.
#include <cstring>

#include "firmware/DcmdOpcodes.h"
#include "log/DebugLog.h"
#include "mfi/AdapterDataMfi.h"

namespace page = sas_config_page;

namespace {

const uint8_t kManufacturingPage = 8;
const uint8_t kManufacturingPageType = 9;
// Bytes per entry of the manufacturing page; readManufacturingPage sizes its second read with it.
const size_t kMfgEntry = 20;

// Builds a zeroed request: the head, then dataBytes of room that carries the payload of a write or
// receives the page of a read. No length field is set here; the caller fills either the one-byte
// page length or the two-byte extended one.
std::vector<uint8_t> pageRequest(size_t dataBytes, uint8_t action, uint8_t pageType, uint8_t extPageType,
                                 uint8_t pageNumber, uint32_t pageAddress) {
    std::vector<uint8_t> request(page::kHeadSize + dataBytes, 0);
    request[page::kAction] = action;
    request[page::kFlag] = 1;
    request[page::kPageType] = pageType;
    request[page::kExtPageType] = extPageType;
    request[page::kPageNumber] = pageNumber;
    // Copied bytewise because the address lies at a byte position in the buffer, which need not be
    // aligned for a 32-bit store.
    std::memcpy(&request[page::kPageAddress], &pageAddress, sizeof(pageAddress));
    return request;
}

void setExtPageLength(std::vector<uint8_t>& request, uint16_t length) {
    std::memcpy(&request[page::kExtPageLength], &length, sizeof(length));
}

}  // namespace

// A zero status means the member passed in is filled. The getters below dereference it only after
// checking that status.
int32_t AdapterDataMfi::getMuxInfo() { return lazyFetch(muxInfo, VX_DCMD_SAS_CONFIG_MUX_GET); }
int32_t AdapterDataMfi::getConnectors() { return lazyFetch(connectors, VX_DCMD_SAS_CONFIG_GET_CONNECTORS); }
int32_t AdapterDataMfi::getAllPhyConnections() {
    return lazyFetch(phyConnections, VX_DCMD_SAS_CONFIG_GET_PHY_CONNECTIONS);
}

// Mux modes.
int32_t AdapterDataMfi::getMuxCount(uint8_t* out) {
    int32_t status = getMuxInfo();
    // Clamped to the room of the mode array, so an index below this count can be used on the array
    // without a further check.
    if (status == 0) *out = muxInfo->count < kMaxMuxes ? muxInfo->count : kMaxMuxes;
    return status;
}

int32_t AdapterDataMfi::getMuxMode(uint8_t* mode, uint8_t index) {
    uint8_t count = 0;
    int32_t status = getMuxCount(&count);
    if (status != 0) return status;
    if (index >= count) return -1;
    *mode = muxInfo->mode[index];
    return 0;
}

// Changes the held table only; nothing reaches the controller until endMuxModeUpdate. Several
// modes can thus be set and sent with one command.
int32_t AdapterDataMfi::setMuxMode(uint8_t mode, uint8_t index) {
    // The table has to be loaded by an earlier read: an update never starts by fetching it.
    if (!muxInfo) return -1;
    uint8_t count = 0;
    int32_t status = getMuxCount(&count);
    if (status != 0) return status;
    // Mode 0 is refused as a new value, and an entry that currently holds 0 cannot be given
    // another mode.
    if (index >= count || mode == 0 || muxInfo->mode[index] == 0) return -1;
    muxInfo->mode[index] = mode;
    muxDirty = 1;
    return 0;
}

int32_t AdapterDataMfi::endMuxModeUpdate() {
    if (!muxInfo) return -1;
    // Without an accepted setMuxMode there is nothing to send, and that counts as success.
    if (muxDirty != 1) return 0;
    // Cleared before the command, so a failed send is not repeated by the next call; the modes
    // have to be set again.
    muxDirty = 0;
    int32_t status = sendDcmd(VX_DCMD_SAS_CONFIG_MUX_SET, muxInfo.get());
    // After a failure the held table contains modes the controller did not take. Dropping it keeps
    // getMuxMode from answering them, and setMuxMode refuses until the table is read again.
    if (status != 0) muxInfo.reset();
    return status;
}

// Connectors.
int32_t AdapterDataMfi::getConnectorCount(uint8_t* out) {
    int32_t status = getConnectors();
    if (status == 0) *out = connectors->count < kMaxConnectors ? connectors->count : kMaxConnectors;
    return status;
}

int32_t AdapterDataMfi::getConnectorLocation(uint8_t index, uint8_t* out) {
    uint8_t count = 0;
    int32_t status = getConnectorCount(&count);
    if (status != 0) return status;
    if (index >= count) return -1;
    *out = connectors->connector[index].location;
    return 0;
}

int32_t AdapterDataMfi::getConnectorName(uint8_t index, std::string* out) {
    uint8_t count = 0;
    int32_t status = getConnectorCount(&count);
    if (status != 0) return status;
    // A bad index empties the name, while a failed table read above leaves the caller's string
    // unchanged.
    if (index >= count) {
        out->clear();
        return -1;
    }
    // The name may fill its whole field without a terminating zero, hence the bounded length when
    // the string is built.
    const VX_SAS_CONNECTOR& c = connectors->connector[index];
    *out = std::string(c.name, strnlen(c.name, sizeof(c.name)));
    return 0;
}

int32_t AdapterDataMfi::getConnectorsValue(uint8_t* buffer) {
    int32_t status = getConnectors();
    // The buffer comes without a size, so the caller must provide room for a whole
    // VX_SAS_CONNECTORS.
    if (status == 0) std::memcpy(buffer, connectors.get(), sizeof(VX_SAS_CONNECTORS));
    return status;
}

// Pending updates.
int32_t AdapterDataMfi::doesAppNeedToBeUpdated(uint8_t* needed, uint16_t* first, uint16_t* second) {
    // The outputs are written only once the info record is there. The second value is 0 in every
    // successful answer, and needed just tells whether the first is nonzero.
    int32_t status = getCtlrInfo();
    if (status != 0) return status;
    *first = ctrlInfo->appUpdateNeeded;
    *second = 0;
    *needed = *first != 0 ? 1 : 0;
    return 0;
}

int32_t AdapterDataMfi::doesFwNeedToBeUpdated(uint8_t* needed, uint16_t* first, uint16_t* second) {
    int32_t status = getCtlrInfo();
    if (status != 0) return status;
    *first = ctrlInfo->fwUpdateNeeded;
    *second = 0;
    // The backward version is reported, never acted on: this application drives every firmware.
    *needed = 0;
    return 0;
}

// Phys.
int32_t AdapterDataMfi::getPhyCount(uint32_t* out) {
    int32_t status = getAllPhyConnections();
    if (status == 0) *out = phyConnections->count < kMaxPhys ? phyConnections->count : kMaxPhys;
    return status;
}

// The phy's entry, or null when the table cannot be read or holds no such phy.
const VX_SAS_PHY_CONNECTION* AdapterDataMfi::phyEntry(uint8_t phy) {
    uint32_t count = 0;
    // The count is already clamped to the table's room, so this one comparison covers both a phy
    // the firmware does not report and one beyond the array.
    if (getPhyCount(&count) != 0 || phy >= count) return nullptr;
    // Points into the held table, not to a copy, so it must not be kept after phyConnections is
    // replaced or released.
    return &phyConnections->phy[phy];
}

// Generates one getter per field; expr reads the entry through the name e. The table is fetched
// before phyEntry is asked because phyEntry folds every failure into null: this way a failed read
// returns its own status, and -1 is left for a phy outside the table.
#define PHY_GETTER(op, type, expr)                       \
    int32_t AdapterDataMfi::op(uint8_t phy, type* out) { \
        int32_t status = getAllPhyConnections();         \
        if (status != 0) return status;                  \
        const VX_SAS_PHY_CONNECTION* e = phyEntry(phy);  \
        if (e == nullptr) return -1;                     \
        *out = static_cast<type>(expr);                  \
        return 0;                                        \
    }

// The cast comes first so that the shift by 32 works on 64 bits: high 1 and low 2 give
// 0x100000002. The port word below packs three values: 0x2A1800 holds port number 3 in bits 11 to
// 16, the valid flag 1 in bit 17 and link speed 10 in bits 18 to 23.
PHY_GETTER(getSASAddress, uint64_t, (static_cast<uint64_t>(e->sasAddressHigh) << 32) | e->sasAddressLow)
PHY_GETTER(getSASPortNumber, uint32_t, (e->port >> 11) & 0x3F)
PHY_GETTER(getSASPortNumberValid, uint32_t, (e->port >> 17) & 0x01)
PHY_GETTER(getConnectorIndex, uint8_t, e->connectorIndex)
PHY_GETTER(getLinkSpeed, uint32_t, (e->port >> 18) & 0x3F)
PHY_GETTER(isPhyDisable, uint8_t, e->connectorIndex == 0xFF ? 1 : 0)
#undef PHY_GETTER

int32_t AdapterDataMfi::getPhyConnection(uint8_t* entry, uint8_t phy) {
    int32_t status = getAllPhyConnections();
    if (status != 0) return status;
    const VX_SAS_PHY_CONNECTION* e = phyEntry(phy);
    if (e == nullptr || entry == nullptr) return -1;
    std::memcpy(entry, e, sizeof(*e));
    return 0;
}

int32_t AdapterDataMfi::setLinkSpeed(uint8_t phy, uint8_t speed) {
    // Both values travel in the mailbox, phy in byte 0 and speed in byte 1, so no data buffer goes
    // along.
    const uint8_t mbox[12] = {phy, speed};
    return sendDcmd(VX_DCMD_SAS_CONFIG_SET_LINK_SPEED, mbox, nullptr, 0);
}

// Lanes.
int32_t AdapterDataMfi::getAllLaneConnectionInfo(uint8_t* buffer) {
    if (buffer == nullptr) return -1;
    const uint8_t mbox[12] = {};
    // The buffer must have room for the complete lane record, whatever number of lanes is in use.
    return sendDcmd(VX_DCMD_PCIE_GET_LANE_CONNECTIONS, mbox, buffer, sizeof(VX_PCIE_LANE_CONNECTIONS));
}

int32_t AdapterDataMfi::getLaneConnectionInfo(uint8_t* entry, uint8_t lane) {
    VX_PCIE_LANE_CONNECTIONS lanes;
    std::memset(&lanes, 0, sizeof(lanes));
    int32_t status = getAllLaneConnectionInfo(reinterpret_cast<uint8_t*>(&lanes));
    if (status != 0) return status;
    // The firmware's count is held to the room of the array before a lane is compared with it.
    uint32_t count = lanes.count < kMaxLanes ? lanes.count : kMaxLanes;
    if (lane < count && entry != nullptr) std::memcpy(entry, lanes.lane[lane], sizeof(lanes.lane[lane]));
    return 0;
}

// Configuration pages.
int32_t AdapterDataMfi::sendConfigPage(std::vector<uint8_t>& request) {
    const uint8_t mbox[12] = {};
    return sendDcmd(VX_DCMD_SAS_CONFIG_PAGE, mbox, request.data(), static_cast<uint32_t>(request.size()));
}

int32_t AdapterDataMfi::getConfigPageInfo(uint8_t phy, uint8_t* buffer) {
    if (buffer == nullptr || getController() == nullptr) return -1;
    uint32_t count = 0;
    int32_t status = getPhyCount(&count);
    if (status != 0) return status;
    if (count == 0 || phy >= count) return -1;
    std::vector<uint8_t> request = pageRequest(28, 1, page::kExtendedPage, page::kSasPhyPage, 1, 0);
    // Overrides the 1 that pageRequest stores; getConfigPageInfoMPI2 leaves it in place.
    request[page::kFlag] = 0;
    setExtPageLength(request, 28);
    // Phy 7 is sent as address 7 without the flag; phy 10 is sent as address 2 with it.
    uint32_t address = phy;
    // The page addresses eight phys; the upper ones are flagged.
    if (phy > 7) {
        request[page::kUpperPhys] = 1;
        address = phy - 8u;
    }
    // Replaces the address 0 given to pageRequest, since the value was not settled until the upper
    // phys were sorted out.
    std::memcpy(&request[page::kPageAddress], &address, sizeof(address));
    status = sendConfigPage(request);
    if (status == 0) std::memcpy(buffer, &request[page::kHeadSize], 28);
    return status;
}

int32_t AdapterDataMfi::getConfigPageInfoMPI2(uint8_t phy, uint8_t* buffer) {
    if (buffer == nullptr || getController() == nullptr) return -1;
    uint32_t count = 0;
    int32_t status = getPhyCount(&count);
    if (status != 0) return status;
    if (count == 0 || phy >= count) return -1;
    // Here the phy number itself is the page address, with no split into lower and upper phys.
    std::vector<uint8_t> request = pageRequest(28, 1, page::kExtendedPage, page::kSasPhyPage, 1, phy);
    setExtPageLength(request, 28);
    status = sendConfigPage(request);
    if (status == 0) std::memcpy(buffer, &request[page::kHeadSize], 28);
    return status;
}

int32_t AdapterDataMfi::getConfigPageHeader(uint8_t pageType, uint8_t extPageType, uint8_t pageNumber,
                                            uint32_t pageAddress, uint8_t (&header)[4]) {
    if (getController() == nullptr) return -1;
    std::vector<uint8_t> request = pageRequest(4, 0, pageType, extPageType, pageNumber, pageAddress);
    setExtPageLength(request, 28);
    int32_t status = sendConfigPage(request);
    // The caller's header is touched only on success. Its type, a reference to an array of four
    // bytes, lets the compiler reject a buffer of another size.
    if (status == 0) std::memcpy(header, &request[page::kHeadSize], sizeof(header));
    return status;
}

int32_t AdapterDataMfi::getConfigPageGeneric(uint8_t pageType, uint8_t extPageType, uint8_t pageNumber,
                                             uint32_t pageAddress, uint8_t stored, std::vector<uint8_t>* out) {
    if (out == nullptr || getController() == nullptr) return -1;
    uint8_t header[4] = {};
    // Any failure of the header read becomes -1, while the status of the page read further down is
    // passed on unchanged.
    if (getConfigPageHeader(pageType, extPageType, pageNumber, pageAddress, header) != 0) return -1;
    // Byte 1 of the header sizes the data room of the second request; being one byte, it cannot
    // exceed 255.
    size_t n = header[1];
    std::vector<uint8_t> request = pageRequest(n, stored ? 6 : 1, pageType, extPageType, pageNumber, pageAddress);
    setExtPageLength(request, 28);
    int32_t status = sendConfigPage(request);
    if (status == 0) out->assign(request.begin() + page::kHeadSize, request.end());
    return status;
}

int32_t AdapterDataMfi::readManufacturingPage(uint8_t pageType, uint8_t pageNumber, uint32_t pageAddress,
                                              uint8_t stored, std::vector<uint8_t>* out) {
    if (out == nullptr || getController() == nullptr || pageNumber != kManufacturingPage) return -1;
    uint8_t action = stored ? 6 : 1;
    // 48 bytes hold the 28 fixed bytes and one entry of 20, so a page with at most one entry needs
    // a single read.
    std::vector<uint8_t> request = pageRequest(48, action, pageType, 0, pageNumber, pageAddress);
    request[page::kPageLength] = 48;
    int32_t status = sendConfigPage(request);
    if (status != 0) return status;
    // The entry count is at byte 24 of the page, inside the part the first read always covers.
    size_t entries = request[page::kHeadSize + 24];
    if (entries < 2) {
        out->assign(request.begin() + page::kHeadSize, request.end());
        return 0;
    }
    // The page length is one byte: more entries than it can count are refused.
    size_t length = 28 + kMfgEntry * entries;
    // Eleven entries need 28 + 220 = 248 bytes and pass; twelve need 268 and are refused.
    if (length > 0xFF) return -1;
    // Built anew, because the first reply was received in the old request and that buffer is too
    // short.
    request = pageRequest(length, action, pageType, 0, pageNumber, pageAddress);
    request[page::kPageLength] = static_cast<uint8_t>(length);
    status = sendConfigPage(request);
    if (status == 0) out->assign(request.begin() + page::kHeadSize, request.end());
    return status;
}

int32_t AdapterDataMfi::writeManufacturingPage(uint8_t pageType, uint8_t extPageType, uint8_t pageNumber,
                                               uint32_t pageAddress, uint8_t stored, const uint8_t* data,
                                               uint32_t length) {
    if (data == nullptr || length == 0 || getController() == nullptr) return -1;
    if (pageType != kManufacturingPageType || pageNumber != kManufacturingPage) return -1;
    if (length > 0xFF) return -1;  // the page length is one byte
    std::vector<uint8_t> request = pageRequest(length, stored ? 6 : 1, pageType, extPageType, pageNumber, pageAddress);
    request[page::kPageLength] = static_cast<uint8_t>(length);
    std::memcpy(&request[page::kHeadSize], data, length);
    return sendConfigPage(request);
}

int32_t AdapterDataMfi::getProfileInfo(uint8_t* buffer, uint16_t length) {
    if (buffer == nullptr) return -1;
    const uint8_t mbox[12] = {};
    // A length of 0 selects 80 bytes, so a caller passing 0 must still provide a buffer of that
    // size.
    return sendDcmd(VX_DCMD_CTRL_PROFILE_LIST_GET, mbox, buffer, length == 0 ? 80 : length);
}

// Limits and capabilities of the info record.
int32_t AdapterDataMfi::doesFWSupportAllowedOpValdation(uint8_t* out) { return readInfoBit(1506, 0x40, out); }
int32_t AdapterDataMfi::isEnclPartnerDevIdSupported(uint8_t* out) { return readInfoBit(1507, 0x01, out); }
int32_t AdapterDataMfi::getddfSize(uint16_t* out) {
    int32_t status = getCtlrInfo();
    if (status == 0) *out = ctrlInfo->ddfSize;
    return status;
}

int32_t AdapterDataMfi::getMaxLdPerArray(uint8_t* out) {
    int32_t status = getCtlrInfo();
    if (status == 0) *out = ctrlInfo->maxLdsPerArray != 0 ? ctrlInfo->maxLdsPerArray : 16;
    return status;
}

int32_t AdapterDataMfi::getPartitionsInDDF(uint8_t* out) {
    int32_t status = getCtlrInfo();
    // A zero partition count falls back to the record's limit of LDs per array.
    if (status == 0) *out = ctrlInfo->partitionsInDdf != 0 ? ctrlInfo->partitionsInDdf : ctrlInfo->maxLdsPerArray;
    return status;
}
