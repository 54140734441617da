// The property processor's frame: entry checks, the walk over drives and options, the rows.
#include "commands/vd/SetVdPropCp.h"

#include <cstdio>
#include <cstring>

#include "command/CmdObject.h"
#include "command/KeyValue.h"
#include "command/KeyValueQuery.h"
#include "dispatch/ControllerAccess.h"
#include "dispatch/CpController.h"
#include "dispatch/RaidCpAccess.h"
#include "document/OemTerminology.h"
#include "document/Resource.h"
#include "firmware/DcmdOpcodes.h"
#include "log/DebugLog.h"
#include "model/Adapter.h"
#include "model/RaidManager.h"
#include "model/VirtualDisk.h"

namespace {

const int kRebootRequired = 116;

bool accepted(int32_t code) { return code == 0 || code == kRebootRequired; }

}  // namespace

void SetVdPropCp::addPropertyRow(uint8_t ldNumber, const std::string& property, const std::string& value, int status,
                                 const std::string& errorText, json::Object& out) {
    out[vdFlag ? "VD" : (epdFlag ? "EPD" : "JBOD")] = json::Integer(ldNumber);
    out["Property"] = json::String(property.empty() ? "-" : property);
    out["Value"] = json::String(value.empty() ? "-" : value);
    out["Status"] = json::String(accepted(status) ? "Success" : "Failed");
    out["ErrCd"] = json::Integer(status);
    out["ErrMsg"] = json::String(status != 0 ? errorText : "-");
}

int SetVdPropCp::validateIsVDorEPD(VirtualDisk* drive, uint8_t vdCommand, const std::string& property, uint8_t allFlag,
                                   uint16_t ldNumber, uint8_t epdCommand) {
    debugLog(3, "Entering SetVdPropCp::validateIsVDorEPD validating ldno=%d", ldNumber);
    const bool isEpd = drive != nullptr && drive->isVolumeEPD();
    if (!isEpd == (vdCommand != 0)) return 0;
    if (allFlag) return -1;
    const char* word = isEpd ? Resource::getInstance()->getTerm(Resource::TERM_VD) : (epdCommand ? "EPD" : "JBOD");
    json::Object out;
    addPropertyRow(static_cast<uint8_t>(ldNumber), property, "-", -1, message(70, word), out);
    detailedStatusRows->append(out);
    return -1;
}

std::string SetVdPropCp::message(uint32_t id, const std::string& word) {
    char pattern[200];
    std::snprintf(pattern, sizeof(pattern), "%s", Resource::getInstance()->getMessage(id));
    char text[80];
    std::snprintf(text, sizeof(text), pattern, word.c_str());
    return text;
}

int32_t SetVdPropCp::firstValue(Walk& w, uint16_t token) {
    KeyValue* kv = w.options.get(token, 0);
    return kv != nullptr ? kv->getSIntValue() : 0;
}

void SetVdPropCp::row(Walk& w, const std::string& property, const std::string& value, int code,
                      const std::string& text) {
    addPropertyRow(w.ld, property, value, code, text, w.row);
    detailedStatusRows->append(w.row);
}

void SetVdPropCp::failed(Walk& w, const std::string& property, const std::string& value, int code,
                         const std::string& fallback) {
    row(w, property, value, code, fwTextOr(code, fallback));
    w.failure = true;
    w.description.clear();
    w.last = code;
}

void SetVdPropCp::refused(Walk& w, const std::string& property, const std::string& value, const std::string& text,
                          bool clearDescription) {
    row(w, property, value, -1, text);
    w.failure = true;
    if (clearDescription) w.description.clear();
}

bool SetVdPropCp::stageAndWrite(Walk& w, const std::string& property, const std::string& value, int32_t setter,
                                const std::string& setterFallback, const std::string& writeFallback) {
    if (setter != 0) return failed(w, property, value, setter, setterFallback), false;
    const int32_t written = w.vd->endUpdate();
    if (!accepted(written)) return failed(w, property, value, written, writeFallback), false;
    const std::string text = getfwerrordescription(written);
    row(w, property, value, written, text);
    w.description = text;
    w.last = 0;
    return true;
}

SetVdPropCp::Next SetVdPropCp::applyKey(Walk& w, uint16_t token) {
    switch (token) {
        case TOKEN_WRITE_CACHE:
            return writeCache(w);
        case TOKEN_HOSTACCESS:
            return hostAccess(w);
        case TOKEN_RC:
            return readCache(w);
        case TOKEN_IOPOLICY:
            return ioPolicy(w);
        case TOKEN_ACCPOLICY:
            return accessPolicy(w);
        case TOKEN_PDCACHE:
            return pdCache(w);
        case TOKEN_NAME:
            return name(w);
        case TOKEN_DS:
            return dimmerSwitch(w);
        case TOKEN_AUTOBGI:
            return autoBgi(w);
        case TOKEN_SSDCACHING:
            return ssdCaching(w);
        case TOKEN_SECURITY:
            return security(w);
        case TOKEN_HIDE:
            return hidden(w);
        case TOKEN_UNMAP:
            return unmap(w);
        case TOKEN_BOOTDRIVE:
            return bootDrive(w);
        case TOKEN_PI:
            return protection(w);
        case TOKEN_CACHEBYPASSSIZE:
            return cacheBypass(w);
        case TOKEN_EMULATION_TYPE:
            return emulationType(w);
        default:
            return NextKey;  // cbmode travels with cbsize
    }
}

int SetVdPropCp::run(CpController* cp, CmdObject* cmd) {
    debugLog(3, "Entering SetVdPropCp::process");
    vdFlag = 0;
    epdFlag = 0;
    KeyValueQuery options(cmd->getKeyValueList());
    Walk w(options);
    w.cp = cp;
    w.ctrlType = static_cast<uint8_t>(cp->getType());
    showDetailedStatus = true;

    w.model = raidcp::modelOf(cp);
    if (w.model == nullptr) return refuseCommand(-1, "Set Properties failed");
    int32_t status = w.model->getAdapter(&w.adapter);
    if (status != 0 || w.adapter == nullptr) {
        if (status == 0) status = -1;
        handleOuput(status, fwTextOr(status, "Set Properties failed"));
        return -1;
    }
    w.adapter->getOem(&w.oem);
    if (options.count(TOKEN_WRITE_CACHE)) {
        const int32_t wc = firstValue(w, TOKEN_WRITE_CACHE);
        if ((w.oem == 2 && wc == TOKEN_AWB) || (w.oem != 2 && wc == TOKEN_FWB))
            return refuseCommand(-1, "Unsupported writecache option");
    }
    uint8_t ldCount = 0;
    status = w.model->getVdCount(&ldCount);
    if (status != 0) {
        handleOuput(status, fwTextOr(status, "Set Properties failed"));
        return -1;
    }
    epdFlag = options.count(TOKEN_OBJ_JBOD) == 0;
    bool isVd = false;
    bool all = false;
    if (validateVDorEPDList(cp, options, "Set", &isVd, &all) == -1) return printedResult();
    vdFlag = isVd;
    LdRequest request;
    request.isVd = isVd;
    request.all = all;
    request.epdWording = epdFlag;
    w.objectWord = vdFlag ? Resource::getInstance()->getTerm(Resource::TERM_VD) : (epdFlag ? "EPD" : "JBOD");
    const uint32_t length = walkLength(options, request, ldCount);

    if (options.count(TOKEN_BOOTDRIVE) && firstValue(w, TOKEN_BOOTDRIVE) == TOKEN_ON && (all || length > 1))
        return refuseCommand(-1, message(68, w.objectWord));
    if (options.count(TOKEN_EMULATION_TYPE)) {
        // A failed read leaves the defaults zero.
        w.last = raidcp::sendDcmd(cp, VX_DCMD_CTRL_MFC_DEFAULTS_GET, DcmdMbox(), &w.mfc, sizeof(w.mfc));
        if (w.last != 0) std::memset(&w.mfc, 0, sizeof(w.mfc));
    }
    ArrayList<VirtualDisk*>* list = nullptr;
    if (w.model->getVdList(&list) != 0 || list == nullptr) return refuseCommand(-1, message(69, w.objectWord));
    w.model->sortVdList(list);
    for (uint16_t k = 0; k < list->getCount(); ++k)
        if (list->get(k) != nullptr && list->get(k)->isVdSSCD()) {
            w.sscdId = targetIdOf(list->get(k));
            break;
        }

    const uint32_t firstProperty = options.count(TOKEN_OBJ_CONTROLLER) + options.count(TOKEN_OBJ_VD) +
                                   options.count(TOKEN_OBJ_EPD) + options.count(TOKEN_OBJ_JBOD);
    bool ended = false;
    for (uint32_t i = 0; i < length && !ended; ++i) {
        // A busy answer for the one before does not keep this one from its change.
        cpaccess::nextObject();
        w.row = json::Object();
        LdEntry entry = resolve(w.model, list, options, request, i);
        w.ld = entry.targetId;
        if (entry.kind == LdEntry::NotConfigured) {
            row(w, "", "", -1, message(70, w.objectWord));
            w.failure = true;
            continue;
        }
        debugLog(4, "SetVdPropCp::process processing ld=%d", w.ld);
        if (entry.kind == LdEntry::NotListed) continue;
        w.vd = entry.vd;
        if (validateIsVDorEPD(w.vd, vdFlag, "", all, w.ld, epdFlag) == -1) {
            if (!all) w.failure = true;
            continue;
        }
        for (w.position = firstProperty; w.position < options.size(); ++w.position) {
            int32_t code = w.vd->beginUpdate();
            if (code != 0) {
                failed(w, "", "", code, message(71, w.objectWord));
                continue;
            }
            code = w.vd->getDefaultCachePolicy(&w.policy);
            if (code != 0) {
                failed(w, "", "", code, "Failed to get Cache Policy");
                continue;
            }
            const uint16_t token = options.getAt(w.position)->getTokenId();
            debugLog(4, "SetVdPropCp::process processing key=%d", token);
            const Next next = applyKey(w, token);
            if (next == NextDrive) break;
            if (next == EndCommand) {
                ended = true;
                break;
            }
        }
    }
    if (ended) return -1;

    if (isOemTerminology()) (*responseObject)["Legacy Message"] = json::String(getDriveLegend());
    if (w.wtNotice)
        w.description =
            std::string(Resource::getInstance()->getTerm(Resource::TERM_VD)) + " is currently operating in WT mode.\n";
    handleConsoleText(w.failure ? 1 : 0, w.description);
    return w.last;
}
