// Registration of the old-syntax parsers, run once when an old-style command is refused.
#include "frontend/legacy/LegacyParsers.h"

#include "frontend/legacy/AppVersionParser.h"
#include "frontend/legacy/ParserFactoryRegistration.h"

namespace {

bool registrationPending = true;

}  // namespace

void registerLegacyParsers() {
    if (!registrationPending) {
        return;
    }
    registrationPending = false;
    ParserFactoryRegistration<AppVersionParser> registration;
}
