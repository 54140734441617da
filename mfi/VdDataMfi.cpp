#include "mfi/VdDataMfi.h"

#include <cstring>

#include "model/Span.h"

VdDataMfi::~VdDataMfi() {
    if (spanList != nullptr)
        for (uint16_t i = 0; i < spanList->getCount(); ++i) delete spanList->get(i);
    delete spanList;
}

void VdDataMfi::setOwnRecord(uint8_t prl, uint8_t stripeSize, uint8_t currentCache, uint8_t defaultCache,
                             uint8_t encryption) {
    std::memset(&ownProperties, 0, sizeof(ownProperties));
    std::memset(&ownParameters, 0, sizeof(ownParameters));
    ownParameters.prl = prl;
    ownParameters.stripeSize = stripeSize;
    ownProperties.currentCachePolicy = currentCache;
    ownProperties.defaultCachePolicy = defaultCache;
    ownParameters.encryptionType = encryption;
    properties = &ownProperties;
    parameters = &ownParameters;
}

int32_t VdDataMfi::getName(std::string* out) {
    if (properties == nullptr) return -1;
    *out = std::string(properties->name, strnlen(properties->name, sizeof(properties->name)));
    return 0;
}

#define RAV_VD_FIELD(name, record, expr)    \
    int32_t VdDataMfi::name(uint8_t* out) { \
        if (record == nullptr) return -1;   \
        *out = expr;                        \
        return 0;                           \
    }

RAV_VD_FIELD(getDefaultCachePolicy, properties, properties->defaultCachePolicy)
RAV_VD_FIELD(getAccessPolicy, properties, properties->accessPolicy)
RAV_VD_FIELD(getDiskCachePolicy, properties, properties->diskCachePolicy)
RAV_VD_FIELD(getCurrentCachePolicy, properties, properties->currentCachePolicy)
RAV_VD_FIELD(getNoBgi, properties, properties->noBgi)
RAV_VD_FIELD(getPowerPolicy, properties, properties->powerPolicy)
RAV_VD_FIELD(getPrlR1E, parameters, parameters->prl)
RAV_VD_FIELD(getPrl, parameters, static_cast<uint8_t>(parameters->prl & 0x0F))
RAV_VD_FIELD(getRlq, parameters, parameters->rlq)
RAV_VD_FIELD(getSrl, parameters, parameters->srl)
RAV_VD_FIELD(getStripeSize, parameters, parameters->stripeSize)
RAV_VD_FIELD(getNumDrivesPerSpan, parameters, parameters->numDrivesPerSpan)
RAV_VD_FIELD(getSpanDepth, parameters, parameters->spanDepth)
RAV_VD_FIELD(getState, parameters, parameters->state)
RAV_VD_FIELD(getEncryptionType, parameters, parameters->encryptionType)

#undef RAV_VD_FIELD

int32_t VdDataMfi::addSpan(Span* span) {
    if (spanList == nullptr) spanList = new ArrayList<Span*>(4);
    spanList->add(span);
    return 0;
}

int32_t VdDataMfi::getSpanList(ArrayList<Span*>** out) {
    if (spanList == nullptr) return -1;
    *out = spanList;
    return 0;
}

int32_t VdDataMfi::getStartBlock(uint64_t* out) {
    if (spanList == nullptr || spanList->getCount() == 0) return -1;
    return spanList->get(0)->getStartBlock(out);
}

int32_t VdDataMfi::getDataSizeInBlocks(uint64_t* out) {
    if (parameters == nullptr) return -1;
    uint64_t n = parameters->numDrivesPerSpan;
    uint8_t level = parameters->prl & 0x0F;
    uint64_t total = 0;
    for (uint16_t i = 0; i < parameters->spanDepth; ++i) {
        uint64_t blocks = 0;
        Span* span = spanList != nullptr && i < spanList->getCount() ? spanList->get(i) : nullptr;
        if (span == nullptr || span->getNumBlocks(&blocks) != 0) blocks = 0;
        switch (level) {
            case 0:
                total += n * blocks;
                break;
            case 1:
                total += n * blocks / 2;
                break;
            case 5:
                total += n > 0 ? (n - 1) * blocks : 0;
                break;
            case 6:
                total += n > 1 ? (n - 2) * blocks : 0;
                break;
            default:
                return -1;
        }
    }
    *out = total;
    return 0;
}
