// The model's element for one hot spare.
#include "model/Spare.h"

#include "model/Array.h"
#include "model/PhysicalDevice.h"

Spare::~Spare() {
    if (pd && pd->getSpare() == this) pd->setSpare(nullptr);
    delete arrays;
}

RaidElement* Spare::create(RaidElementData* data, Controller* controller) {
    SpareData* typed = dynamic_cast<SpareData*>(data);
    return typed ? new Spare(typed, controller) : nullptr;
}

int32_t Spare::getPd(PhysicalDevice** out) {
    if (!pd) return -1;
    *out = pd;
    return 0;
}

int32_t Spare::addArray(Array* array) {
    if (!arrays) arrays = new ArrayList<Array*>(4);
    arrays->add(array);
    return 0;
}

void Spare::removeArray(Array* array) {
    if (!arrays) return;
    for (uint16_t i = 0; i < arrays->getCount(); ++i) {
        if (arrays->get(i) == array) {
            arrays->remove(i);
            return;
        }
    }
}

int32_t Spare::getArrayList(ArrayList<Array*>** out) {
    if (!arrays) return -1;
    *out = arrays;
    return 0;
}

std::string Spare::getDedicatedArrayText() {
    std::string text;
    if (!arrays) return text;
    for (uint16_t i = 0; i < arrays->getCount(); ++i) {
        Array* array = arrays->get(i);
        uint16_t ref = 0;
        if (!array || array->getArrayRef(&ref) != 0) continue;
        if (!text.empty()) text += ", ";
        text += std::to_string(ref);
    }
    return text;
}

std::string Spare::showSpareInfoLegacy() {
    std::string text = "Hotspare Information: \nType: ";
    text += isDedicated() ? "Dedicated" : "Global";
    uint8_t affinity = 0, revertible = 0;
    getEnclAffinity(&affinity);
    isRevertible(&revertible);
    if (affinity) text += ", with enclosure affinity";
    if (revertible) text += ", is revertible";
    text += "\n";
    if (isDedicated()) text += "Array #: " + getDedicatedArrayText();
    text += "\n";
    return text;
}
