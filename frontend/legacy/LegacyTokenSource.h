// Where the legacy recogniser takes its tokens from: the scanner, or a fixed list in tests.
#pragma once

class LegacyTokenSource {
public:
    virtual ~LegacyTokenSource() = default;

    // The next token number in the scanner's numbering; 0 at the end of the line.
    virtual int nextToken() = 0;

    // The scanner instance handed to the error hook; null when there is none.
    virtual void* scanner() const { return nullptr; }
};
