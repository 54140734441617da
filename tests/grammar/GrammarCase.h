// Table checks over the main grammar: lines with the command they leave or the message they get.
#pragma once

#include <string>
#include <vector>

struct ParsedLine {
    bool accepted;
    // "VERB CPID | NAME=value NAME=value ..." with the TOKEN_ prefixes left out; the object
    // kind follows the processor id when it is not 1. Names the numbering lacks stay numbers.
    std::string dump;
    // What the grammar printed: the syntax-error or check message without its framing.
    std::string message;
};

// Normalises the line as typed and parses it (through the front end's dump helper).
ParsedLine parseLine(const std::string& line);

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
