// The legacy pass of the parse driver: the recogniser over the scanner instance of the pass.
#include "frontend/legacy/LegacyRecogniser.h"

#include "frontend/lexer/Scanner.h"

namespace {

// Reads the tokens of the scanner instance that the parse driver created for this pass.
class ScannerTokenSource : public LegacyTokenSource {
public:
    explicit ScannerTokenSource(void* scanner) : scanner_(scanner) {}

    int nextToken() override {
        const char* value = nullptr;  // kept by the scanner instance, freed with it
        return scanToken(&value, scanner_);
    }

    void* scanner() const override { return scanner_; }

private:
    void* scanner_;
};

}  // namespace

int parseLegacySyntax(void* scanner) {
    ScannerTokenSource source(scanner);
    return runLegacyRecogniser(source);
}

void reportLegacySyntaxError(void*, const char*) {
    // The legacy pass never prints: a declined line goes on to the main grammar.
}
