// Control characters of reported texts made visible for a terminal.
#pragma once

#include <string>

// Which line feeds of a text stay line feeds.
enum LineFeeds {
    kEscapeLineFeeds,   // none
    kKeepEndLineFeeds,  // those that end the text
    kKeepLineFeeds,     // all
};

// The text with every control character below 0x20 and DEL written as \xNN (two uppercase
// hexadecimal digits), except the line feeds kept.
std::string visibleText(const std::string& text, LineFeeds keep = kEscapeLineFeeds);

// A text the firmware reported, bound for the console: shown as visibleText while the console is
// printed, unchanged while it is kept for a JSON answer (the JSON writer escapes it there).
std::string consoleText(const std::string& text, LineFeeds keep = kEscapeLineFeeds);
