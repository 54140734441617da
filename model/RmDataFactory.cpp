// Makes a controller's configuration data source.
#include "model/RmDataFactory.h"

// The function-local static, built on first call, holds the creators that create tries in turn
// until one returns a source.
RmDataFactory* RmDataFactory::getInstance() {
    static RmDataFactory instance;
    return &instance;
}

RmData* RmDataFactory::create(Controller* controller) {
    for (uint16_t i = 0; i < creators.getCount(); ++i) {
        RmData* source = creators.get(i)(controller);
        if (source) return source;
    }
    return nullptr;
}
