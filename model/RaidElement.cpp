// Base of every model element.
#include "model/RaidElement.h"

#include "model/RaidElementData.h"

RaidElement::~RaidElement() { delete data; }

RaidElementId* RaidElement::getId() const { return data ? data->getId() : nullptr; }
