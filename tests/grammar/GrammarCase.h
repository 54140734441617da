// Parses one command line with the main grammar and describes the result as one text.
#pragma once

#include <string>
#include <vector>

struct ParsedLine {
    bool accepted;
    // "VERB CPID | NAME=value NAME=value ..." with the TOKEN_ prefixes left out; the
    // object kind follows the processor id when it is not 1.
    std::string dump;
    // What the grammar printed: the syntax-error or check message without its framing.
    std::string message;
};

ParsedLine parseLine(const std::string& line);

// The name of a token id without its TOKEN_ prefix, or the number when it has none.
std::string tokenName(unsigned id);

// The decimal text of a token id, as options store it.
std::string id(unsigned tokenId);

// A line the grammar accepts, with the command it must leave.
struct AcceptedLine {
    std::string line;
    std::string dump;
};

// A line the grammar refuses, with the message printed; when dump is not empty, also what
// the refused parse leaves in the command.
struct RejectedLine {
    std::string line;
    std::string message;
    std::string dump;
};

void expectAccepted(const std::vector<AcceptedLine>& cases);
void expectRejected(const std::vector<RejectedLine>& cases);
