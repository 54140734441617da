// The resource catalogue: answer texts whose placeholders follow the controller's terminology.
#pragma once

#include <cstdint>

class Resource {
public:
    // The word slots, in placeholder order; the last has no placeholder.
    enum Term {
        TERM_CTRL,
        TERM_VD,
        TERM_VD_DET,
        TERM_DG,
        TERM_DGS,
        TERM_PD,
        TERM_RECON,
        TERM_SPARE,
        TERM_JBOD,
        TERM_BBU,
        TERM_MIGRATE,
        TERM_SPARE2,
        TERM_EPD,
        TERM_PI,
        TERM_COUNT
    };
    // The set id that selects the alternative words.
    static const int kAlternativeSet = 3;
    static const uint32_t kRows = 125;

    static Resource* getInstance();
    virtual ~Resource() {}

    void setTerminology(int setId);
    int getTerminology() const { return setId; }
    // Row id with its placeholders replaced; valid until the next call. Ids outside
    // the catalogue give the empty text.
    const char* getMessage(uint32_t id);
    const char* getTerm(Term term) const;

private:
    Resource();

    char buffer[200];
    const char* words[TERM_COUNT];
    int setId;
};
