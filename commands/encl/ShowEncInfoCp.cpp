// The enclosure show processor: the command's entry checks, the enclosure loop and its views.
#include "commands/encl/ShowEncInfoCp.h"

#include <cstdio>
#include <cstring>
#include <memory>

#include "command/CmdObject.h"
#include "command/KeyValueQuery.h"
#include "command/TokenIds.h"
#include "dispatch/CpController.h"
#include "dispatch/RaidCpAccess.h"
#include "firmware/DcmdOpcodes.h"
#include "log/DebugLog.h"
#include "mfi/ExtEnclList.h"
#include "model/Adapter.h"
#include "model/PhysicalDevice.h"
#include "model/RaidManager.h"

namespace {

// Answers one show command: process picks a view from the options, builds the list of enclosure
// ids, finds the table entry of each id and hands it to the code of that view. The views share
// their output, with sections in responseObject, rows in responseArray and failures of single
// enclosures in detailedStatusRows. A failure of one enclosure lets the loop go on and turns the
// return value into 1, while a failure of data that the whole command needs ends it at once.
// showPhyErrorCounters reads eMapPtr and SASLoopCount, so getTopology has to run before it.
const uint32_t kAllEnclosures = 705;
// Connector value of an enclosure without a connector; the status and phy counter views test for
// it before they send a request.
const uint8_t kNoConnector = 0xFF;
const size_t kSmpResponse = 1032;

enum class View { List, All, Status, PhyCounters };

// The trailing space belongs to the key: controller 0 and enclosure 252 give "Enclosure /c0/e252
// ". The longest text, with /c255/e65535, has 23 characters and fits the buffer.
std::string title(uint8_t ctrl, uint16_t id) {
    char text[48];
    snprintf(text, sizeof(text), "Enclosure /c%d/e%d ", ctrl, id);
    return text;
}

}  // namespace

// Records the failure of one enclosure without ending the command. The flag is set here but not
// cleared anywhere, so one bad enclosure is enough to make process return 1.
void ShowEncInfoCp::failRow(uint16_t id, int32_t code, const std::string& text, bool* failed) {
    json::Object row;
    addEnclStatusRow(getCurrentCtrlId(), id, code, text, row);
    detailedStatusRows->append(row);
    *failed = true;
}

int ShowEncInfoCp::process(CpController* controller, CmdObject* cmd) {
    debugLog(3, "Entering ShowEncInfoCp::process");
    RaidManager* rm = raidcp::modelOf(controller);
    if (rm == nullptr) return handleOuput(-1, "Memory allocation failed");
    Adapter* adapter = nullptr;
    if (raidcp::adapterOf(controller, &adapter) != 0 || adapter == nullptr)
        return handleOuput(-1, "Failed to Communicate with the Controller");
    uint32_t oem = 0;
    // The result is not checked; oem starts at 0, so a call that leaves it alone does not trip the
    // test for 2 below.
    adapter->getOem(&oem);
    debugLog(4, "Entering ShowEncInfoCp::process oem=%d", oem);

    KeyValueQuery options(cmd != nullptr ? cmd->getKeyValueList() : nullptr);
    View view = View::List;
    bool extended = false;
    // The order decides when several options are given: all wins over status, and status over the
    // phy error counters. The extended option is looked at only together with status.
    if (options.count(TOKEN_ALL) > 0) {
        view = View::All;
    } else if (options.count(TOKEN_STATUS) > 0) {
        view = View::Status;
        extended = options.count(TOKEN_EXTENDED) > 0;
    } else if (options.count(TOKEN_PHY_ERROR_COUNTERS) > 0) {
        view = View::PhyCounters;
    } else {
        showEnclList = true;
    }
    if (view == View::Status && oem == 2) return handleOuput(-1, "Unsupported command");

    KeyValue* first = options.get(TOKEN_OBJ_ENCLOSURE, 0);
    // The number 705 in the first enclosure option stands for all enclosures; the same number in a
    // later option is taken as an ordinary id.
    const bool allEnclosures = first != nullptr && first->getUIntValue() == kAllEnclosures;
    Controller* c = controller->getController();
    ExtEnclList* list = ExtEnclList::getInstance(c);
    // Two lists are needed: entries are looked up by id in the complete list, while "all
    // enclosures" takes its ids from the second one. The second is read only when the first
    // succeeded, so listed holds the first failure.
    int listed = list->extractCompleteEnclosureList(c);
    const uint8_t completeCount = list->getCompleteCount();
    if (listed == 0) listed = list->extractEnclosureList(c, view == View::PhyCounters ? 1 : 0);
    // Lists that could not be read are no answer of "no enclosures".
    if (listed != 0) return handleOuput(listed, "Failed to get Enclosure Information");

    std::vector<uint16_t> ids;
    // One pass over the options: a path may carry 65,535 enclosure numbers.
    if (LinkedList<KeyValue*>* all = cmd != nullptr ? cmd->getKeyValueList() : nullptr)
        for (LinkedList<KeyValue*>::Iterator it = all->begin(); it != all->end(); ++it) {
            KeyValue* option = *it;
            if (option != nullptr && option->getTokenId() == TOKEN_OBJ_ENCLOSURE)
                ids.push_back(option->getUShortValue());
        }
    if (allEnclosures) {
        // Removes the 705 marker itself, which the pass above collected like an id. With options
        // [705] and listed enclosures 252 and 64, ids goes from [705] to [252, 64]. The erase is
        // valid because allEnclosures implies at least one enclosure option.
        ids.erase(ids.begin());
        // An empty list is a successful answer with code 0, unlike a list that could not be read.
        if (list->getCount() == 0) return handleOuput(0, "No Enclosure Found!");
        for (uint8_t i = 0; i < list->getCount(); ++i) {
            // If the id is not delivered, 0xFFFF goes into ids and is looked up like any other id.
            uint16_t id = 0xFFFF;
            list->getEnclDeviceId(i, &id);
            ids.push_back(id);
        }
    }
    const uint8_t ctrl = getCurrentCtrlId();
    if (view == View::PhyCounters) {
        debugLog(4, "Entering ShowEncInfoCp::process getting enclosure topology");
        // One walk serves the whole loop, as every enclosure takes its expander from the same map.
        // A failed walk therefore ends the command before any enclosure is handled.
        int rc = getTopology(controller);
        if (rc != 0) {
            if (!topologyError.empty()) {
                json::Object row;
                // The failure concerns the walk and not one enclosure, but the row needs an id:
                // the first requested one, or 0xFFFF when none was given.
                addEnclStatusRow(ctrl, ids.empty() ? 0xFFFF : ids.front(), rc, topologyError, row);
                detailedStatusRows->append(row);
            }
            return handleOuput(rc, "Failed to retrieve Phy Error Counters ");
        }
    }

    bool failed = false, listLegend = false, phyLegend = false;
    // Lives outside the loop so that the rows of several enclosures end up in one array.
    json::Array counterRows;
    for (uint16_t id : ids) {
        const uint8_t* entry = nullptr;
        // The whole list is scanned without a break, so the last entry with a matching id is the
        // one used. If none matches, entry stays null.
        for (uint8_t i = 0; i < completeCount; ++i) {
            uint16_t d = 0xFFFF;
            list->getCompleteEnclDeviceId(i, &d);
            if (d == id) list->getCompleteEnclEntry(i, &entry);
        }
        if (entry == nullptr) {
            failRow(id, -1, "Enclosure not found", &failed);
            continue;
        }
        const EnclEntry e = EnclEntry::from(entry);
        int rc = 0;
        if (view == View::List) {
            debugLog(4, "Entering ShowEncInfoCp::process processing EnclShow");
            // getListOfEncls builds the table for all enclosures in one call, so this branch runs
            // for the first id that has an entry and then leaves the loop. Without the break the
            // table would be built again for the next id.
            if (allEnclosures) {
                json::Array summary;
                rc = getListOfEncls(controller, summary);
                if (rc != 0) return rc;
                *responseArray = summary;
                if (!summary.empty()) {
                    (*responseObject)["Properties"] = summary;
                    listLegend = true;
                }
                // Failure rows of single enclosures are already in the detailed status.
                if (!detailedStatusRows->empty()) failed = true;
                break;
            }
            rc = getEnclArrData(entry, *responseArray, rm, controller);
            // The result -2 means that the failure already has its row in the detailed status, so
            // the loop goes on with the next enclosure. Other values that are not 0 end the
            // command with that code.
            if (rc == -2) {
                failed = true;
                continue;
            }
            if (rc != 0) return rc;
            if (!responseArray->empty()) {
                (*responseObject)["Properties"] = *responseArray;
                listLegend = true;
            }
        } else if (view == View::All) {
            debugLog(4, "Entering ShowEncInfoCp::process processing EnclShowall");
            // The block is attached to the response only after both calls have succeeded; when
            // either returns -2, the enclosure appears in the detailed status but has no section
            // of its own.
            json::Object block;
            rc = getEnclObjData(entry, block, rm, controller);
            if (rc == -2) {
                failed = true;
                continue;
            }
            if (rc != 0) return rc;
            json::Array rows;
            rc = getEnclArrData(entry, rows, rm, controller);
            if (rc == -2) {
                failed = true;
                continue;
            }
            if (rc != 0) return rc;
            block["Properties"] = rows;
            (*responseObject)[title(ctrl, id)] = block;
            if (!rows.empty()) listLegend = true;
        } else if (view == View::Status) {
            rc = showStatus(id, e, extended, controller, &failed);
            if (rc != 0) return rc;
        } else {
            rc = showPhyErrorCounters(id, e, rm, controller, counterRows, &failed, &phyLegend);
            if (rc != 0) return rc;
        }
    }

    // One key holds the legend, so at most one is shown. The table legend goes first, then the one
    // for counters, and the temperature legend appears only if no enclosure failed.
    if (listLegend)
        (*responseObject)["Legacy Message"] = json::String(getEnclLegend());
    else if (phyLegend)
        (*responseObject)["Legacy Message"] = json::String(getPhyErrorCounterLegend());
    else if (view == View::Status && !failed)
        (*responseObject)["Legacy Message"] = json::String(getTemperatureLegend());
    handleOuput(failed ? 1 : 0, "");
    // A run that printed a failed status does not exit with success.
    return failed ? 1 : 0;
}

// Failures of this one enclosure become a row and return 0, so that process carries on with the
// next id. Only a failed allocation returns the result of handleOuput, which ends the loop if it
// is not 0.
int ShowEncInfoCp::showStatus(uint16_t id, const EnclEntry& e, bool extended, CpController* controller, bool* failed) {
    debugLog(4, "Entering ShowEncInfoCp::process processing EnclShow status eID=%d connIdx=%d", id, e.connector);
    if (e.connector == kNoConnector) {
        failRow(id, -1, "Invalid command for requested device type", failed);
        return 0;
    }
    // The buffer is zero-filled, so a size field or count that the firmware call leaves unwritten
    // reads as 0.
    std::unique_ptr<uint8_t[]> record(new (std::nothrow) uint8_t[encl_status::kBufferSize]());
    if (!record) return handleOuput(-1, "Memory allocation Failed.");
    json::Object report;
    int rc = extended ? GetEnclStatusExFunc(id, encl_status::kBufferSize, record.get(), controller)
                      : GetEnclStatusFunc(id, encl_status::kBufferSize, record.get(), controller);
    uint32_t size = 0;
    std::memcpy(&size, record.get() + encl_status::kSize, sizeof(size));
    // The record states the size it needs. A stated size above kBufferSize is refused here, before
    // the print functions read any counts.
    if (rc == 0 && size > encl_status::kBufferSize) {
        // The elements did not fit: none were read, so none can be shown.
        failRow(id, -1, "Failed to get Enclosure status Information", failed);
        return 0;
    }
    if (rc == 0) {
        if (extended)
            PrintEnclStatusEx(record.get(), report);
        else
            PrintEnclStatus(record.get(), report);
    }
    if (rc != 0) {
        std::string text = getfwerrordescription(rc);
        failRow(id, rc, text.empty() ? "Failed to get Enclosure status Information" : text, failed);
        return 0;
    }
    // The print functions add a section only for kinds with a count above 0, so a record with
    // nothing but zero counts leaves the report empty and is shown as a failure.
    if (report.empty()) {
        failRow(id, -1, "Could not retrieve Extended enclosure status.", failed);
        return 0;
    }
    (*responseObject)[title(getCurrentCtrlId(), id)] = report;
    return 0;
}

// Finds the expander mapped to the enclosure and asks it for the error log of each phy, through
// chosen controller ports when zoning requires it. Problems of this enclosure are put in rows and
// the method returns 0.
int ShowEncInfoCp::showPhyErrorCounters(uint16_t id, const EnclEntry& e, RaidManager* rm, CpController* controller,
                                        json::Array& counterRows, bool* failed, bool* legend) {
    debugLog(4,
             "Entering ShowEncInfoCp::process processing EnclShow phyerrorcounters eID=%d type=%d subTyp=%d "
             "connIdx=%d",
             id, e.type, e.subtype, e.connector);
    // An enclosure without a connector passes only with type 2 and a subtype other than 5. Type 2
    // with subtype 8 goes on, while type 3, or type 2 with subtype 5, is refused.
    if (e.connector == kNoConnector && !(e.type == 2 && e.subtype != 5)) {
        failRow(id, -1, "Invalid command for requested device type", failed);
        return 0;
    }
    VX_SAS_PHY_CONNECTIONS phys;
    std::memset(&phys, 0, sizeof(phys));
    // A failure does not stop the method; the status is kept to supply the text if a later step
    // fails.
    int phyStatus = raidcp::sendDcmd(controller, VX_DCMD_SAS_CONFIG_GET_PHY_CONNECTIONS, &phys);
    uint8_t ports[4] = {0xFF, 0xFF, 0xFF, 0xFF};
    uint64_t address = 0;
    uint16_t count = 0;
    uint8_t zoning = 0;
    // The first mapped expander with this id supplies address, phy count and zoning. If there is
    // none, count stays 0 and the enclosure gets a failure row below.
    for (int i = 0; i < SASLoopCount; ++i)
        if (eMapPtr[i].enclosureId == id) {
            address = eMapPtr[i].sasAddress;
            count = eMapPtr[i].phyCount;
            zoning = eMapPtr[i].zoningEnabled;
            break;
        }
    Adapter* adapter = nullptr;
    uint8_t portSupported = 0;
    if (rm->getAdapter(&adapter) == 0 && adapter != nullptr) adapter->doesControllerSupportPortNumInSmp(&portSupported);
    debugLog(3, "ShwEncCp::process - SASAddress:0x%llx NumPhys:%d ZoningEnabled:%d ControllerSupportsSMPPortNum:%d",
             static_cast<unsigned long long>(address), count, zoning, portSupported);
    if (count == 0) {
        std::string text = getfwerrordescription(phyStatus);
        failRow(id, -1, text.empty() ? "Failed to get Enclosure Phy Information" : text, failed);
        return 0;
    }
    // Naming a port in the request takes both a zoned expander and a controller that supports port
    // numbers. If the adapter cannot be had, portSupported stays 0 and the plain request is used.
    const bool byPort = zoning != 0 && portSupported != 0;
    if (byPort) {
        populatePortNumber(phys, address, ports);
        for (int i = 0; i < 4; ++i) debugLog(3, "ShwEncInfoCp::process - SASPortNumber[%d]:%d", i, ports[i]);
    }
    PhysicalDevice* pd = rm->getPd(id);
    if (pd == nullptr) {
        std::string text = getfwerrordescription(phyStatus);
        failRow(id, -1, text.empty() ? "Failed to get Enclosure Physical drive Information" : text, failed);
        return 0;
    }
    std::unique_ptr<uint8_t[]> response(new uint8_t[kSmpResponse]());
    // Decodes whatever the shared response buffer holds, so it must run right after the request
    // for phy p has succeeded.
    auto addCounters = [&](uint32_t p) {
        uint32_t counters[4];
        parsePhyErrorLog(response.get(), counters);
        json::Object row;
        addPhyErrorCounterRow(id, p, counters[0], counters[1], counters[2], counters[3], row);
        counterRows.append(row);
        showDetailedStatus = true;
        *legend = true;
    };
    auto counterFailure = [&](int rc) {
        std::string text = getfwerrordescription(rc);
        failRow(id, rc, text.empty() ? "Failed to get Enclosure Phyerrorcounters Information" : text, failed);
    };
    // The phy number is sent as one byte; the limit of 256 keeps the cast from wrapping round to
    // phy 0.
    for (uint32_t p = 0; p < count && p < 256; ++p) {
        if (!byPort) {
            int rc = pd->getPhyEnclErrorCounters(address, static_cast<uint8_t>(p), response.get(), 0, 0);
            if (rc != 0)
                counterFailure(rc);
            else if (response[2] == 0)
                addCounters(p);
            continue;
        }
        for (int k = 0; k < 4; ++k) {
            // 0xFF marks an unused slot, as populatePortNumber fills as many slots as it finds
            // ports.
            if (ports[k] == 0xFF) continue;
            debugLog(3, "ShwEncInfoCp::process - PhyCnt:%d SASPortNumber:%d", p, ports[k]);
            int rc = pd->getPhyEnclErrorCounters(address, static_cast<uint8_t>(p), response.get(), 1, ports[k]);
            if (rc != 0) {
                *failed = true;
                if (k == 3) counterFailure(rc);
                continue;
            }
            // Byte 2 of an SMP response is the function result, and 0 means accepted. After
            // another value the next port is tried; the first accepted answer ends the loop, which
            // gives a phy at most one row.
            if (response[2] != 0) continue;
            debugLog(3, "ShwEncInfoCp::process - Request successful for PhyCnt:%d with SASPortNumber:%d", p, ports[k]);
            addCounters(p);
            break;
        }
    }
    *responseArray = counterRows;
    if (!counterRows.empty()) (*responseObject)["Detailed Status"] = counterRows;
    return 0;
}
