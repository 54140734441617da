// Row builders of the controller property show, and the rows of the getter properties.
#include "commands/ctrl/PropertyShow.h"

#include <cstdio>

#include "commands/ctrl/CtrlPropRows.h"
#include "commands/ctrl/CtrlPropertyTable.h"
#include "commands/ctrl/SwCtPrCp.h"
#include "dispatch/DriveListCp.h"
#include "document/Resource.h"
#include "firmware/CtrlInfo.h"
#include "model/Adapter.h"

namespace ctrlprops {

bool PropertyShow::infoBit(uint32_t byte, uint8_t mask) const {
    return byte < sizeof(VX_CTRL_INFO) && (ctrlInfo[byte] & mask) != 0;
}

uint8_t PropertyShow::keep(int32_t result) {
    status = SwCtPrCp::statusByteOf(result);
    return status;
}

void PropertyShow::plainRow(const std::string& rowLabel, int32_t rowStatus, const std::string& text, bool toFailures) {
    json::Object row;
    addCtrlPropRow(ctrlIndex, rowStatus, rowLabel, text, row);
    (toFailures ? failureRows : propertyRows).append(row);
}

void PropertyShow::valueRow(const std::string& rowLabel, const std::string& text) {
    plainRow(rowLabel, 0, text, false);
}

void PropertyShow::failureRow(const std::string& rowLabel, int32_t rowStatus, const std::string& text) {
    plainRow(rowLabel, rowStatus, text, true);
    failed = true;
    failedWith = SwCtPrCp::statusByteOf(rowStatus);
}

void PropertyShow::notSupportedRow(const std::string& rowLabel, const std::string& text, int32_t rowStatus) {
    plainRow(rowLabel, rowStatus, text, true);
    failed = true;
    // The answer says "Failure", so the exit status must not be 0.
    failedWith = rowStatus != 0 ? SwCtPrCp::statusByteOf(rowStatus) : 0xFF;
}

std::string PropertyShow::firmwareTextOr(int32_t status, const std::string& fixed) {
    std::string text = DriveListCp().getfwerrordescription(status);
    return text.empty() ? fixed : text;
}

void showGetterCases(PropertyShow& s, const PropertyCase* first) {
    const PropertyCase* end = propertyCases + propertyCaseCount;
    for (const PropertyCase* c = first; c < end && c->token == first->token; ++c) {
        s.label = s.oemTerms && c->oemLabel != nullptr ? c->oemLabel : c->label;
        bool supported = true;
        if (c->infoMask != 0)
            supported = s.infoBit(c->infoByte, c->infoMask);
        else if (c->supportQuery != nullptr)
            supported = ((s.adapter->*c->supportQuery)() & 0xFF) != 0;
        const std::string notSupported = c->notSupported != nullptr
                                             ? std::string(c->notSupported)
                                             : std::string(Resource::getInstance()->getMessage(c->notSupportedMessage));
        if (c->kind == Kind::SupportFirst && !supported) {
            s.notSupportedRow(s.label, notSupported);
            return;
        }
        uint32_t value = 0;
        const uint8_t status = s.keep(readValue(*c, s.adapter, &value));
        if (c->kind == Kind::GetterFirst && !supported) {
            s.notSupportedRow(s.label, notSupported, status);
            continue;
        }
        if (status != 0) {
            char failure[100];
            snprintf(failure, sizeof(failure), c->failureText, s.label.c_str());
            s.failureRow(s.label, status, c->firmwareText ? PropertyShow::firmwareTextOr(status, failure) : failure);
            continue;
        }
        s.valueRow(s.label, valueText(c->form, value));
    }
}

}  // namespace ctrlprops
