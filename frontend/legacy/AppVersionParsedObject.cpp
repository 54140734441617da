// A version or help request of the old syntax, with its topic argument.
#include "frontend/legacy/AppVersionParsedObject.h"

AppVersionParsedObject::AppVersionParsedObject(uint16_t verb, const std::string& argument, uint8_t ctrlIndex)
    : ParsedObject(verb, ctrlIndex), argument(argument) {}

ParsedObject* AppVersionParsedObject::create() { return nullptr; }

AppVersionParsedObject::~AppVersionParsedObject() {}
