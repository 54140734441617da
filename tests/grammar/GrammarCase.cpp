// Table checks over the main grammar: lines with the command they leave or the message they get.
#include "grammar/GrammarCase.h"

#include <gtest/gtest.h>

#include "frontend/GrammarTestUtil.h"

namespace {

// Drops the blank lines that frame every message; a message's own trailing blank stays.
std::string unframe(const std::string& text) {
    size_t first = text.find_first_not_of('\n');
    if (first == std::string::npos) return "";
    size_t last = text.find_last_not_of('\n');
    return text.substr(first, last - first + 1);
}

std::string withoutPrefixes(std::string text) {
    for (size_t at; (at = text.find("TOKEN_")) != std::string::npos;) text.erase(at, 6);
    return text;
}

// "verb=V cpid=C kind=K format=F page=P | options" as "V C[ kind=K] | options"; the lines
// of these families set neither format nor page length.
std::string compact(const std::string& dump) {
    std::string head = dump.substr(0, dump.find(" |"));
    std::string options = dump.substr(head.size());
    auto field = [&head](const std::string& name) {
        size_t at = head.find(name + "=");
        if (at == std::string::npos) return std::string();
        at += name.size() + 1;
        return head.substr(at, head.find(' ', at) - at);
    };
    std::string verb = field("verb") == "none" ? "65535" : field("verb");
    std::string out = verb + " " + field("cpid");
    if (field("kind") != "1") out += " kind=" + field("kind");
    return withoutPrefixes(out + options);
}

}  // namespace

ParsedLine parseLine(const std::string& line) {
    ParseResult result = parseTyped(line);
    return ParsedLine{result.accepted, compact(result.dump), unframe(result.output)};
}

std::string id(unsigned tokenId) { return std::to_string(tokenId); }

void expectAccepted(const std::vector<AcceptedLine>& cases) {
    for (const AcceptedLine& c : cases) {
        SCOPED_TRACE(c.line);
        ParsedLine parsed = parseLine(c.line);
        EXPECT_TRUE(parsed.accepted) << parsed.message;
        EXPECT_EQ(parsed.dump, c.dump);
    }
}

void expectRejected(const std::vector<RejectedLine>& cases) {
    for (const RejectedLine& c : cases) {
        SCOPED_TRACE(c.line);
        ParsedLine parsed = parseLine(c.line);
        EXPECT_FALSE(parsed.accepted);
        EXPECT_EQ(parsed.message, c.message);
        if (!c.dump.empty()) {
            EXPECT_EQ(parsed.dump, c.dump);
        }
    }
}
