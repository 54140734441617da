// What every detectable controller class repeats: its detect registry, its detect method and its creator.
#pragma once

#include <cstdint>

#include "access/Controller.h"
#include "access/ControllerDetectMethodList.h"

class CddpData;
class ControllerId;

// Stands between the controller class C and its first base: class C : public ControllerClass<C, Base>.
// C gives kTypeCode, the answer of detect() while no method is registered.
template <class C, class Base>
class ControllerClass : public Base {
public:
    explicit ControllerClass(ControllerId* id) : Controller(id), Base(id) {}

    static Controller* create(ControllerId* id) { return new C(id); }
    static void addDetectMethod(const DetectMethod& method) { ControllerDetectMethodList::addTo(registry, method); }
    // The registry's answer, or C's own type code when no method is registered.
    static uint16_t detect(CddpData* data) {
        if (registry != nullptr && registry->getCount() > 0) return registry->detect(data);
        return C::kTypeCode;
    }

private:
    // Owned by the registry container once created.
    static inline ControllerDetectMethodList* registry = nullptr;
};
