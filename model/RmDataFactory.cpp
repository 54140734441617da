// Makes a controller's configuration data source.
#include "model/RmDataFactory.h"

RmDataFactory* RmDataFactory::getInstance() {
    static RmDataFactory instance;
    return &instance;
}

RmData* RmDataFactory::create(Controller* controller) {
    for (Creator creator : creators) {
        RmData* source = creator(controller);
        if (source) return source;
    }
    return nullptr;
}
