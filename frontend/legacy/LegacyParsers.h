// Registration of the old-syntax parsers, run once when an old-style command is refused.
#pragma once

// Fills the parser registry the first time it is called in a run; later calls do nothing.
void registerLegacyParsers();
