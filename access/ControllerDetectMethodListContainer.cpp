// Owner of every detect registry.
#include "access/ControllerDetectMethodListContainer.h"

#include "access/ControllerDetectMethodList.h"

ControllerDetectMethodListContainer* ControllerDetectMethodListContainer::getInstance() {
    static ControllerDetectMethodListContainer instance;
    return &instance;
}

// The registries' slots are not cleared: nothing detects after static destruction.
ControllerDetectMethodListContainer::~ControllerDetectMethodListContainer() {
    for (uint16_t i = 0; i < lists.getCount(); ++i) delete lists.get(i);
}
