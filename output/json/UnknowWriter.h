// The silent writer of output formats other than JSON and text: it prints nothing.
#pragma once

#include "output/json/VisitingWriter.h"

namespace json {

class UnknowWriter : public VisitingWriter {
public:
    void write(const Object&) override {}
    void write(const Array&) override {}
    void write(const TrivialType_T<std::string>&) override {}
    void write(const TrivialType_T<long>&) override {}
    void write(const TrivialType_T<unsigned long long>&) override {}
    void write(const TrivialType_T<bool>&) override {}
    void write(const Null&) override {}
    void write(const UnknownElement&) override {}
};

}  // namespace json
