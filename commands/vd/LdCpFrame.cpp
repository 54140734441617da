// The logical-drive helpers of the processor frame.
#include "commands/vd/LdCpFrame.h"

#include "command/KeyValue.h"
#include "command/KeyValueQuery.h"
#include "command/TokenIds.h"
#include "dispatch/RaidCpAccess.h"
#include "document/OemTerminology.h"
#include "document/Resource.h"
#include "model/RaidElementId.h"
#include "model/RaidManager.h"
#include "model/VirtualDisk.h"

uint16_t LdRequest::numberToken() const { return isVd ? TOKEN_OBJ_VD : TOKEN_OBJ_EPD; }

uint8_t LdCpBase::targetIdOf(VirtualDisk* vd) {
    VdId* id = vd != nullptr ? dynamic_cast<VdId*>(vd->getId()) : nullptr;
    return id != nullptr ? static_cast<uint8_t>(id->getId()) : 0xFF;
}

uint32_t LdCpBase::walkLength(KeyValueQuery& options, const LdRequest& request, uint8_t ldCount) {
    return request.all ? ldCount : options.count(request.numberToken());
}

LdEntry LdCpBase::resolve(RaidManager* model, ArrayList<VirtualDisk*>* sorted, KeyValueQuery& options,
                          const LdRequest& request, uint32_t i) {
    LdEntry entry;
    if (request.all) {
        // The count and the list were read apart; the list bounds the walk.
        if (sorted == nullptr || i >= sorted->getCount()) return entry;
        entry.targetId = targetIdOf(sorted->get(static_cast<uint16_t>(i)));
    } else {
        KeyValue* kv = options.get(request.numberToken(), i);
        entry.targetId = kv != nullptr ? static_cast<uint8_t>(kv->getUIntValue()) : 0;
        if (model == nullptr || model->isTargetIdInUse(entry.targetId, 0) != 1) {
            entry.kind = LdEntry::NotConfigured;
            return entry;
        }
    }
    for (uint16_t k = 0; sorted != nullptr && k < sorted->getCount(); ++k)
        if (sorted->get(k) != nullptr && targetIdOf(sorted->get(k)) == entry.targetId) {
            entry.vd = sorted->get(k);
            entry.kind = LdEntry::Found;
            break;
        }
    return entry;
}

void LdCpBase::prepare(CpController* cp) {
    if (isOemTerminology()) Resource::getInstance()->setTerminology(Resource::kAlternativeSet);
    if (currentRaidManager == nullptr) {
        currentRaidManager = raidcp::modelOf(cp);
        // The snapshot is read once per run; a failed read shows in the first query.
        if (currentRaidManager != nullptr) currentRaidManager->refresh();
    }
}

std::string LdCpBase::fwTextOr(int code, const std::string& fallback) {
    std::string text = getfwerrordescription(code);
    return text.empty() ? fallback : text;
}

void LdCpBase::addLdRow(const LdRequest& request, uint8_t number, const std::string& operation, int code,
                        const std::string& text) {
    json::Object row;
    crtDtldStatusForLdOp(number, operation, code, text, row, request.isVd, request.epdWording);
    detailedStatusRows->append(row);
}

int LdCpBase::recordResult(int code, std::string text, const char* okText, const char* failText) {
    if (code == 0 && text.empty()) {
        text = okText;
    } else if (code != 0 && text.empty()) {
        if (lastErrorCode != 0 && errorText != nullptr && !errorText->empty())
            text = *errorText;
        else
            text = fwTextOr(code, failText);
    } else if (code != 0) {
        const std::string fw = getfwerrordescription(code);
        if (!fw.empty()) text = fw;
    }
    setError(code, text);
    return code;
}

VirtualDisk* LdCpBase::findByTarget(ArrayList<VirtualDisk*>* list, uint8_t targetId) {
    for (uint16_t i = 0; list != nullptr && i < list->getCount(); ++i)
        if (list->get(i) != nullptr && targetIdOf(list->get(i)) == targetId) return list->get(i);
    return nullptr;
}

void LdCpBase::fillCtrlStatusRow(uint8_t ctrl, uint8_t targetId, int errorCode, const std::string& message,
                                 json::Object& row) {
    row["Ctrl"] = json::Integer(ctrl);
    row["VD"] = json::Integer(targetId);
    row["Status"] = json::String(errorCode != 0 ? "Failed" : "Success");
    row["ErrCd"] = json::Integer(errorCode);
    row["ErrMsg"] = json::String(errorCode != 0 ? message : "-");
}
