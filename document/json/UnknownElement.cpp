// Elements of the json document model: ownership, conversions, equality, text form.
#include "document/json/UnknownElement.h"

#include <cstdio>
#include <cstring>

#include "base/SmallBlocks.h"
#include "document/json/Array.h"
#include "document/json/Object.h"

namespace json {

void reportModelError(const char* message) {
    fputs(message, stderr);
    fputc('\n', stderr);
}

UInt64 doubleBits(double value) {
    unsigned long long bits = 0;
    memcpy(&bits, &value, sizeof bits);
    return UInt64(bits, kUInt64Double);
}

std::string integerText(const TrivialType_T<long>& value) {
    char buf[32];
    long v = value.getValue() < 0 ? 255 : value.getValue();
    if (value.getFlag() == kIntHex)
        snprintf(buf, sizeof buf, "0x%lX", v);
    else
        snprintf(buf, sizeof buf, "%ld", v);
    return buf;
}

std::string uint64Text(const TrivialType_T<unsigned long long>& value) {
    if (value.getFlag() == kUInt64Integer) {
        char buf[32];
        snprintf(buf, sizeof buf, "%lld", static_cast<long long>(value.getValue()));
        return buf;
    }
    double d = 0;
    unsigned long long bits = value.getValue();
    memcpy(&d, &bits, sizeof d);
    // %.2f of the largest double needs 312 characters.
    char buf[400];
    snprintf(buf, sizeof buf, "%.2f", d);
    return buf;
}

template <typename T>
class UnknownElement::Imp_T : public UnknownElement::Imp {
public:
    constexpr explicit Imp_T(const T& v) : value(v) {}
    constexpr explicit Imp_T(T&& v) : value(static_cast<T&&>(v)) {}
    Imp* clone() const override { return new Imp_T<T>(value); }
    bool compare(const UnknownElement& other) const override {
        ConstCastVisitor_T<T> cast;
        other.accept(cast);
        return cast.element != nullptr && equalValues(value, *cast.element);
    }
    void accept(ConstVisitor& visitor) const override { visitor.visit(value); }
    void accept(Visitor& visitor) override { visitor.visit(value); }
    RAV_SMALL_BLOCKS(Imp_T)

private:
    template <typename U>
    static bool equalValues(const TrivialType_T<U>& a, const TrivialType_T<U>& b) {
        return a.getValue() == b.getValue();
    }
    static bool equalValues(const Object&, const Object&) { return true; }
    static bool equalValues(const Array&, const Array&) { return true; }
    static bool equalValues(const Null&, const Null&) { return true; }

    T value;
};

namespace {

// The shared null, made by the compiler rather than at start and never destroyed: empty
// elements made or released during exit still find it.
union SharedNull {
    constexpr SharedNull() : imp(Null()) {}
    ~SharedNull() {}
    UnknownElement::Imp_T<Null> imp;
};

SharedNull sharedNullHolder;

}  // namespace

UnknownElement::Imp* UnknownElement::sharedNull() { return &sharedNullHolder.imp; }

void UnknownElement::release(Imp* p) {
    if (p != sharedNull()) delete p;
}

UnknownElement::UnknownElement() : imp(sharedNull()) {}
UnknownElement::UnknownElement(const UnknownElement& other) : imp(other.imp->clone()) {}
UnknownElement::UnknownElement(UnknownElement&& other) noexcept : imp(other.imp) { other.imp = sharedNull(); }
UnknownElement::UnknownElement(const Object& value) : imp(new Imp_T<Object>(value)) {}
UnknownElement::UnknownElement(Object&& value) : imp(new Imp_T<Object>(static_cast<Object&&>(value))) {}
UnknownElement::UnknownElement(const Array& value) : imp(new Imp_T<Array>(value)) {}
UnknownElement::UnknownElement(Array&& value) : imp(new Imp_T<Array>(static_cast<Array&&>(value))) {}
UnknownElement::UnknownElement(const TrivialType_T<long>& value) : imp(new Imp_T<TrivialType_T<long>>(value)) {}
UnknownElement::UnknownElement(const TrivialType_T<unsigned long long>& value)
    : imp(new Imp_T<TrivialType_T<unsigned long long>>(value)) {}
UnknownElement::UnknownElement(const TrivialType_T<std::string>& value)
    : imp(new Imp_T<TrivialType_T<std::string>>(value)) {}
UnknownElement::UnknownElement(const TrivialType_T<bool>& value) : imp(new Imp_T<TrivialType_T<bool>>(value)) {}
UnknownElement::UnknownElement(const Null& value) : imp(new Imp_T<Null>(value)) {}

UnknownElement::~UnknownElement() { release(imp); }

UnknownElement& UnknownElement::operator=(const UnknownElement& other) {
    // Clone first: the other element may live inside this one.
    Imp* copy = other.imp->clone();
    release(imp);
    imp = copy;
    return *this;
}

UnknownElement& UnknownElement::operator=(UnknownElement&& other) noexcept {
    // Take the other's value first: the other element may live inside this one.
    Imp* taken = other.imp;
    other.imp = sharedNull();
    release(imp);
    imp = taken;
    return *this;
}

template <typename T>
T& UnknownElement::convertTo() {
    CastVisitor_T<T> cast;
    imp->accept(cast);
    if (cast.element == nullptr) {
        Imp* fresh = new Imp_T<T>(T());
        release(imp);
        imp = fresh;
        imp->accept(cast);
    }
    return *cast.element;
}

template <typename T>
const T& UnknownElement::castTo() const {
    ConstCastVisitor_T<T> cast;
    imp->accept(cast);
    if (cast.element == nullptr) {
        reportModelError("\nBad Cast");
        static const T empty = T();
        return empty;
    }
    return *cast.element;
}

UnknownElement::operator Object&() { return convertTo<Object>(); }
UnknownElement::operator Array&() { return convertTo<Array>(); }
UnknownElement::operator TrivialType_T<long>&() { return convertTo<TrivialType_T<long>>(); }
UnknownElement::operator TrivialType_T<unsigned long long>&() { return convertTo<TrivialType_T<unsigned long long>>(); }
UnknownElement::operator TrivialType_T<std::string>&() { return convertTo<TrivialType_T<std::string>>(); }
UnknownElement::operator TrivialType_T<bool>&() { return convertTo<TrivialType_T<bool>>(); }
UnknownElement::operator Null&() { return convertTo<Null>(); }

UnknownElement::operator const Object&() const { return castTo<Object>(); }
UnknownElement::operator const Array&() const { return castTo<Array>(); }
UnknownElement::operator const TrivialType_T<long>&() const { return castTo<TrivialType_T<long>>(); }
UnknownElement::operator const TrivialType_T<unsigned long long>&() const {
    return castTo<TrivialType_T<unsigned long long>>();
}
UnknownElement::operator const TrivialType_T<std::string>&() const { return castTo<TrivialType_T<std::string>>(); }
UnknownElement::operator const TrivialType_T<bool>&() const { return castTo<TrivialType_T<bool>>(); }
UnknownElement::operator const Null&() const { return castTo<Null>(); }

UnknownElement& UnknownElement::operator[](const std::string& name) { return convertTo<Object>()[name]; }
const UnknownElement& UnknownElement::operator[](const std::string& name) const { return castTo<Object>()[name]; }
UnknownElement& UnknownElement::operator[](size_t index) { return convertTo<Array>()[index]; }
const UnknownElement& UnknownElement::operator[](size_t index) const { return castTo<Array>()[index]; }

void UnknownElement::accept(ConstVisitor& visitor) const {
    const Imp* p = imp;
    p->accept(visitor);
}
void UnknownElement::accept(Visitor& visitor) { imp->accept(visitor); }

bool UnknownElement::operator==(const UnknownElement& other) const { return imp->compare(other); }

bool UnknownElement::isObject() const {
    ConstCastVisitor_T<Object> cast;
    accept(cast);
    return cast.element != nullptr;
}

bool UnknownElement::isArray() const {
    ConstCastVisitor_T<Array> cast;
    accept(cast);
    return cast.element != nullptr;
}

namespace {

// Cell text and kind of a value, the same for both text-conversion visitors.
void setCell(std::string& text, int32_t& kind, const Array&) {
    text = "<Array>";
    kind = UnknownElement::kCellText;
}
void setCell(std::string& text, int32_t& kind, const Object&) {
    text = "<Object>";
    kind = UnknownElement::kCellText;
}
void setCell(std::string& text, int32_t& kind, const TrivialType_T<long>& value) {
    text = integerText(value);
    kind = UnknownElement::kCellNumber;
}
void setCell(std::string& text, int32_t& kind, const TrivialType_T<unsigned long long>& value) {
    text = uint64Text(value);
    kind = UnknownElement::kCellNumber;
}
void setCell(std::string& text, int32_t& kind, const TrivialType_T<std::string>& value) {
    text = value.getValue();
    kind = UnknownElement::kCellText;
}
void setCell(std::string& text, int32_t& kind, const TrivialType_T<bool>& value) {
    text = value.getValue() ? "true" : "false";
    kind = UnknownElement::kCellText;
}
void setCell(std::string& text, int32_t& kind, const Null&) {
    text = "<Null>";
    kind = UnknownElement::kCellText;
}

}  // namespace

void UnknownElement::toStringVisitor::visit(Array& value) { setCell(text, kind, value); }
void UnknownElement::toStringVisitor::visit(Object& value) { setCell(text, kind, value); }
void UnknownElement::toStringVisitor::visit(TrivialType_T<long>& value) { setCell(text, kind, value); }
void UnknownElement::toStringVisitor::visit(TrivialType_T<unsigned long long>& value) { setCell(text, kind, value); }
void UnknownElement::toStringVisitor::visit(TrivialType_T<std::string>& value) { setCell(text, kind, value); }
void UnknownElement::toStringVisitor::visit(TrivialType_T<bool>& value) { setCell(text, kind, value); }
void UnknownElement::toStringVisitor::visit(Null& value) { setCell(text, kind, value); }

void UnknownElement::const_toStringVisitor::visit(const Array& value) { setCell(text, kind, value); }
void UnknownElement::const_toStringVisitor::visit(const Object& value) { setCell(text, kind, value); }
void UnknownElement::const_toStringVisitor::visit(const TrivialType_T<long>& value) { setCell(text, kind, value); }
void UnknownElement::const_toStringVisitor::visit(const TrivialType_T<unsigned long long>& value) {
    setCell(text, kind, value);
}
void UnknownElement::const_toStringVisitor::visit(const TrivialType_T<std::string>& value) {
    setCell(text, kind, value);
}
void UnknownElement::const_toStringVisitor::visit(const TrivialType_T<bool>& value) { setCell(text, kind, value); }
void UnknownElement::const_toStringVisitor::visit(const Null& value) { setCell(text, kind, value); }

}  // namespace json
