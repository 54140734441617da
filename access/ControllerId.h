// Identity of a detected controller: its command-layer number and the library it comes from.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "access/ControllerTypes.h"

class ControllerId {
public:
    enum : uint8_t { kNotNumbered = 255 };

    explicit ControllerId(uint8_t index = kNotNumbered) : index(index), type(ctrltype::kRaidLibrary) {}
    virtual ~ControllerId() = 0;

    uint8_t getIndex() const { return index; }
    void setIndex(uint8_t value) { index = value; }
    uint32_t getType() const { return type; }
    void setType(uint8_t value) { type = value; }
    bool isRaidFamily() const { return type == ctrltype::kRaidLibrary; }

    // The controller-information record the detection read, kept for the reports that may send
    // the controller nothing; empty when the read failed.
    const std::vector<uint8_t>& getDetectedInfo() const { return detectedInfo; }
    void keepDetectedInfo(const uint8_t* record, size_t size) { detectedInfo.assign(record, record + size); }

private:
    uint8_t index;
    uint32_t type;
    std::vector<uint8_t> detectedInfo;
};
