// The controller properties that one getter answers: keyword token, label, getter, value form.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

class Adapter;

namespace ctrlprops {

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
    LoadBalance
};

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
};

extern const PropertyCase propertyCases[];
extern const size_t propertyCaseCount;

// The case of a keyword token, or null.
const PropertyCase* findCase(uint16_t token);
// Reads the value through the case's getter; 0 or the getter's status.
int32_t readValue(const PropertyCase& c, Adapter* adapter, uint32_t* value);
std::string valueText(ValueForm form, uint32_t value);

}  // namespace ctrlprops
