// The connector table from manufacturing page 7, through the table builder both libraries share.
#include "libs/quarrix_ir3/Ir3Connectors.h"

#include <cstdlib>
#include <cstring>

#include "libs/quarrix_ir3/Ir3Debug.h"
#include "libs/quarrix_ir3/Ir3Pages.h"
#include "libs/quarrix_ir3/Ir3System.h"
#include "qxcore/QxConnectors.h"

namespace qxir3 {

namespace {

// Reads manufacturing page 7 and has the shared builder turn it into the connector table, with a
// log callback for receptacle numbers out of range. The table is zeroed before the read, so a
// failed read leaves it empty and returns the read's status.
void invalidReceptacle(uint8_t receptacle, uint32_t phy) {
    QXDebugLog(
        "GetControllerConnectorInfo: Error Invalid ReceptacleID 0x%x for Ph 0x%x in Man Page 7 must be between (1..%x)",
        receptacle, phy, qxcore::kMaxReceptacles);
}

const qxcore::ConnectorLog kConnectorLog = {invalidReceptacle, nullptr};

}  // namespace

uint32_t GetControllerConnectorInfo(uint32_t ctrlId, uint8_t* connectors) {
    QXDebugLog("GetControllerConnectorInfo: Entry");
    if (connectors == nullptr) {
        QXDebugLog("GetControllerConnectorInfo: pData was NULL");
        return QX_ERR_INCORRECT_DATA_POINTER;
    }
    std::memset(connectors, 0, qxcore::kConnectorTableSize);
    uint8_t* page = static_cast<uint8_t*>(std::calloc(1, 64));
    if (page == nullptr) {
        QXDebugLog("GetControllerConnectorInfo: Memory alloc failed\n");
        return QX_ERR_MEMORY_ALLOC_FAILED;
    }
    uint32_t length = 0;
    // Takes the address of the pointer, so page may be another block afterwards; the free below
    // has to use the current value.
    uint32_t rval = ReadPage(ctrlId, kPageManufacturing, 0, 7, 0, &page, 64, &length, qxcore::kConnectorPageHead);
    if (rval != QX_SUCCESS) {
        QXDebugLog("GetControllerConnectorInfo: Error getting Man page 7");
    } else {
        // The length goes along because the page may be shorter than the buffer.
        qxcore::FillConnectorTable(page, length, connectors, kConnectorLog);
    }
    std::free(page);
    return rval;
}

}  // namespace qxir3
