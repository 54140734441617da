// The base of the writers: a writer that is its own visitor, each visit writing the value.
#pragma once

#include <string>

#include "output/json/Writer.h"

namespace json {

class VisitingWriter : public ConstVisitor, public Writer {
public:
    void visit(const Array& value) override { write(value); }
    void visit(const Object& value) override { write(value); }
    void visit(const TrivialType_T<long>& value) override { write(value); }
    void visit(const TrivialType_T<unsigned long long>& value) override { write(value); }
    void visit(const TrivialType_T<std::string>& value) override { write(value); }
    void visit(const TrivialType_T<bool>& value) override { write(value); }
    void visit(const Null& value) override { write(value); }
};

}  // namespace json
