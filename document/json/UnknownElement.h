// Any json element: owns exactly one implementation object holding one of seven kinds.
#pragma once

#include <string>

#include "document/json/TrivialType.h"
#include "document/json/Visitor.h"

namespace json {

class UnknownElement {
public:
    UnknownElement();
    UnknownElement(const UnknownElement& other);
    // Moves hand the value over and leave the other element a null.
    UnknownElement(UnknownElement&& other) noexcept;
    UnknownElement(const Object& value);
    UnknownElement(Object&& value);
    UnknownElement(const Array& value);
    UnknownElement(Array&& value);
    UnknownElement(const TrivialType_T<long>& value);
    UnknownElement(const TrivialType_T<unsigned long long>& value);
    UnknownElement(const TrivialType_T<std::string>& value);
    UnknownElement(const TrivialType_T<bool>& value);
    UnknownElement(const Null& value);
    ~UnknownElement();

    UnknownElement& operator=(const UnknownElement& other);
    UnknownElement& operator=(UnknownElement&& other) noexcept;

    // Modifiable conversions replace a value of another kind by an empty one.
    operator Object&();
    operator Array&();
    operator TrivialType_T<long>&();
    operator TrivialType_T<unsigned long long>&();
    operator TrivialType_T<std::string>&();
    operator TrivialType_T<bool>&();
    operator Null&();

    // Read-only conversions report "Bad Cast" and hand back an empty value.
    operator const Object&() const;
    operator const Array&() const;
    operator const TrivialType_T<long>&() const;
    operator const TrivialType_T<unsigned long long>&() const;
    operator const TrivialType_T<std::string>&() const;
    operator const TrivialType_T<bool>&() const;
    operator const Null&() const;

    UnknownElement& operator[](const std::string& name);
    const UnknownElement& operator[](const std::string& name) const;
    UnknownElement& operator[](size_t index);
    const UnknownElement& operator[](size_t index) const;

    void accept(ConstVisitor& visitor) const;
    void accept(Visitor& visitor);

    bool operator==(const UnknownElement& other) const;
    bool operator!=(const UnknownElement& other) const { return !(*this == other); }

    class Imp {
    public:
        virtual ~Imp() {}
        virtual Imp* clone() const = 0;
        virtual bool compare(const UnknownElement& other) const = 0;
        virtual void accept(ConstVisitor& visitor) const = 0;
        virtual void accept(Visitor& visitor) = 0;
    };
    template <typename T>
    class Imp_T;

    class CastVisitor : public Visitor {
    public:
        void visit(Array&) override {}
        void visit(Object&) override {}
        void visit(TrivialType_T<long>&) override {}
        void visit(TrivialType_T<unsigned long long>&) override {}
        void visit(TrivialType_T<std::string>&) override {}
        void visit(TrivialType_T<bool>&) override {}
        void visit(Null&) override {}
    };
    template <typename T>
    class CastVisitor_T : public CastVisitor {
    public:
        using CastVisitor::visit;
        CastVisitor_T() : element(nullptr) {}
        void visit(T& value) override { element = &value; }
        T* element;
    };

    class ConstCastVisitor : public ConstVisitor {
    public:
        void visit(const Array&) override {}
        void visit(const Object&) override {}
        void visit(const TrivialType_T<long>&) override {}
        void visit(const TrivialType_T<unsigned long long>&) override {}
        void visit(const TrivialType_T<std::string>&) override {}
        void visit(const TrivialType_T<bool>&) override {}
        void visit(const Null&) override {}
    };
    template <typename T>
    class ConstCastVisitor_T : public ConstCastVisitor {
    public:
        using ConstCastVisitor::visit;
        ConstCastVisitor_T() : element(nullptr) {}
        void visit(const T& value) override { element = &value; }
        const T* element;
    };

    // Cell kinds of the text conversion.
    enum { kCellNone = 0, kCellText = 1, kCellNumber = 2 };

    class toStringVisitor : public Visitor {
    public:
        toStringVisitor() : kind(kCellNone) {}
        void visit(Array&) override;
        void visit(Object&) override;
        void visit(TrivialType_T<long>& value) override;
        void visit(TrivialType_T<unsigned long long>& value) override;
        void visit(TrivialType_T<std::string>& value) override;
        void visit(TrivialType_T<bool>& value) override;
        void visit(Null&) override;
        std::string text;
        int32_t kind;
    };

    class const_toStringVisitor : public ConstVisitor {
    public:
        const_toStringVisitor() : kind(kCellNone) {}
        void visit(const Array&) override;
        void visit(const Object&) override;
        void visit(const TrivialType_T<long>& value) override;
        void visit(const TrivialType_T<unsigned long long>& value) override;
        void visit(const TrivialType_T<std::string>& value) override;
        void visit(const TrivialType_T<bool>& value) override;
        void visit(const Null&) override;
        std::string text;
        int32_t kind;
    };

    // Kind tests without any conversion.
    bool isObject() const;
    bool isArray() const;

private:
    template <typename T>
    T& convertTo();
    template <typename T>
    const T& castTo() const;
    // The one null every empty element shares; never deleted.
    static Imp* sharedNull();
    static void release(Imp* p);

    Imp* imp;
};

// Text of a scalar as the text writer and table cells print it.
std::string integerText(const TrivialType_T<long>& value);
std::string uint64Text(const TrivialType_T<unsigned long long>& value);

// Writes the json model's complaints; they never go to standard output.
void reportModelError(const char* message);

}  // namespace json
