// Registry of the old-syntax parser creators, one slot per first-token number.
#pragma once

#include <cstdint>

#include "base/CBFunctor.h"
#include "frontend/legacy/Parser.h"

class ParserFactory {
public:
    typedef CBFunctor1wRet<unsigned short, Parser*> Creator;

    static const uint16_t kSlots = 255;

    static ParserFactory* getInstance();

    // A number of 255 or more is refused with a message and stores nothing.
    void registerCreator(uint16_t firstToken, const Creator& creator);
    // Null for a number of 255 or more and for an empty slot.
    Parser* create(uint16_t firstToken) const;

    // The slot's content; the empty functor for a number of 255 or more.
    Creator getCreator(uint16_t firstToken) const { return firstToken < kSlots ? slots[firstToken] : Creator(); }

private:
    ParserFactory() {}
    ParserFactory(const ParserFactory&) = delete;
    ParserFactory& operator=(const ParserFactory&) = delete;

    Creator slots[kSlots];
};
