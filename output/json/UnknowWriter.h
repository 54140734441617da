// The silent writer of output formats other than JSON and text: it prints nothing.
#pragma once

#include "output/json/Writer.h"

namespace json {

class UnknowWriter : public ConstVisitor, public Writer {
public:
    void visit(const Array&) override {}
    void visit(const Object&) override {}
    void visit(const TrivialType_T<long>&) override {}
    void visit(const TrivialType_T<unsigned long long>&) override {}
    void visit(const TrivialType_T<std::string>&) override {}
    void visit(const TrivialType_T<bool>&) override {}
    void visit(const Null&) override {}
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
