// The controller properties as data: the getter properties (keyword token, label, support test,
// getter, value form, texts) and the token of every property that has a case of its own.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

class Adapter;

namespace ctrlprops {

struct PropertyShow;

enum class ValueForm {
    Percent,
    Number,
    Seconds,
    Minutes,
    PollSeconds,
    DisabledWhenOne,
    OnWhenOne,
    OnWhenSet,
    OffWhenOne,
    LoadBalance,
    OnWhenZero,
    Coercion,
    Alarm,
    JbodWriteCache,
    LdLimit,
    BootMode,
    DeviceExposure
};

// Plain: no support test. SupportFirst: a controller without the feature gets its not-supported
// row before any read. GetterFirst: the getter runs first, and the not-supported row carries
// its status.
enum class Kind : uint8_t { Plain, SupportFirst, GetterFirst };

struct PropertyCase {
    uint16_t token;
    const char* label;
    const char* oemLabel;  // null: the same label
    // Exactly one getter is set, by the width of its value.
    int32_t (Adapter::*get8)(uint8_t*);
    int32_t (Adapter::*get16)(uint16_t*);
    int32_t (Adapter::*get32)(uint32_t*);
    ValueForm form;
    const char* failureText;  // "%s" takes the label
    Kind kind;
    // The support test: a controller-information bit, or a question answered by its result.
    uint16_t infoByte;
    uint8_t infoMask;
    int32_t (Adapter::*supportQuery)();
    const char* notSupported;  // null: the catalogue message notSupportedMessage
    uint16_t notSupportedMessage;
    bool firmwareText;  // the failure text is the status's firmware text, failureText when it has none
};

extern const PropertyCase propertyCases[];
extern const size_t propertyCaseCount;

// The first case of a keyword token, or null; a property of several rows has consecutive cases.
const PropertyCase* findCase(uint16_t token);
// Reads the value through the case's getter; 0 or the getter's status.
int32_t readValue(const PropertyCase& c, Adapter* adapter, uint32_t* value);
std::string valueText(ValueForm form, uint32_t value);

// The properties answered by code of their own.
using CaseFunction = void (*)(PropertyShow&);
struct SpecialCase {
    uint16_t token;
    CaseFunction show;
};
extern const SpecialCase specialCases[];
extern const size_t specialCaseCount;
CaseFunction findSpecialCase(uint16_t token);

}  // namespace ctrlprops
