// Registry of the old-syntax parser creators, one slot per first-token number.
#include "frontend/legacy/ParserFactory.h"

#include "output/ConsoleCatalogue.h"
#include "output/CtMessage.h"

ParserFactory* ParserFactory::getInstance() {
    // Never destroyed: registrations may run from static initialisers and exit handlers.
    static ParserFactory* instance = new ParserFactory();
    return instance;
}

void ParserFactory::registerCreator(uint16_t firstToken, const Creator& creator) {
    if (firstToken >= kSlots) {
        printMessage(MSG_INVALID_TOKEN_ID, static_cast<int>(firstToken), static_cast<int>(kSlots));
        return;
    }
    slots[firstToken] = creator;
}

Parser* ParserFactory::create(uint16_t firstToken) const {
    if (firstToken >= kSlots || slots[firstToken].isEmpty()) {
        return nullptr;
    }
    return slots[firstToken](firstToken);
}
