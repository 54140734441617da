// Visitors over the seven kinds of json element, modifiable and read-only.
#pragma once

#include <string>

namespace json {

class Object;
class Array;
class Null;
template <typename T>
class TrivialType_T;

class Visitor {
public:
    virtual ~Visitor() {}
    virtual void visit(Array& value) = 0;
    virtual void visit(Object& value) = 0;
    virtual void visit(TrivialType_T<long>& value) = 0;
    virtual void visit(TrivialType_T<unsigned long long>& value) = 0;
    virtual void visit(TrivialType_T<std::string>& value) = 0;
    virtual void visit(TrivialType_T<bool>& value) = 0;
    virtual void visit(Null& value) = 0;
};

class ConstVisitor {
public:
    virtual ~ConstVisitor() {}
    virtual void visit(const Array& value) = 0;
    virtual void visit(const Object& value) = 0;
    virtual void visit(const TrivialType_T<long>& value) = 0;
    virtual void visit(const TrivialType_T<unsigned long long>& value) = 0;
    virtual void visit(const TrivialType_T<std::string>& value) = 0;
    virtual void visit(const TrivialType_T<bool>& value) = 0;
    virtual void visit(const Null& value) = 0;
};

}  // namespace json
