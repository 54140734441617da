// The old-syntax parser of the version word and the help words.
#pragma once

#include <string>

#include "frontend/legacy/Parser.h"

class AppVersionParser : public Parser {
public:
    explicit AppVersionParser(uint16_t firstToken);
    ArrayList<ParsedObject*>* parse(ArrayList<Token*>* tokens) override;
    ~AppVersionParser() override;

    // The creator the parser registry holds.
    static Parser* create(unsigned short firstToken);
    // The first tokens the parser serves; the caller deletes the list.
    static ArrayList<unsigned short>* getTokenIdList();

    const std::string& getArgument() const { return argument; }

private:
    int versionHelpHandler(ArrayList<Token*>* tokens, unsigned char position);

    std::string argument;
};
