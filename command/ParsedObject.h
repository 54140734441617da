// Abstract base of a parsed command: verb, controller index and the new-syntax flag.
#pragma once

#include <cstdint>

class ParsedObject {
public:
    static const uint16_t kNoVerb = 0xFFFF;
    static const uint8_t kNoController = 255;
    static const uint8_t kAllControllers = 252;
    // The highest controller number a command may address.
    static const uint8_t kLastController = 250;

    ParsedObject(uint16_t verb, uint8_t ctrlIndex) : tokenId(verb), ctrlIndex(ctrlIndex), newSyntax(0) {}
    virtual ParsedObject* create() = 0;
    virtual ~ParsedObject() {}

    uint16_t getTokenId() const { return tokenId; }
    uint8_t getCtrlIndex() const { return ctrlIndex; }
    void setCtrlIndex(uint8_t index) { ctrlIndex = index; }
    bool isNewSyntax() const { return newSyntax != 0; }

protected:
    uint16_t tokenId;
    uint8_t ctrlIndex;
    uint8_t newSyntax;
};
