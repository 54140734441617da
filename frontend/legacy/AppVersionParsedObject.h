// A version or help request of the old syntax, with its topic argument.
#pragma once

#include <string>

#include "command/ParsedObject.h"

class AppVersionParsedObject : public ParsedObject {
public:
    AppVersionParsedObject(uint16_t verb, const std::string& argument, uint8_t ctrlIndex);
    ParsedObject* create() override;
    ~AppVersionParsedObject() override;

    std::string getArgument() const { return argument; }

private:
    std::string argument;
};
