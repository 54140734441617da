// Identifiers that name a model element inside its controller.
#pragma once

#include <cstdint>

// Base of every element identifier; owned by the element's data object.
class RaidElementId {
public:
    RaidElementId() {}
    virtual ~RaidElementId() = 0;
};

inline RaidElementId::~RaidElementId() {}

// A drive's identifier; the concrete form comes with the drive data.
class PhysicalDeviceId : public RaidElementId {
public:
    PhysicalDeviceId() {}
    ~PhysicalDeviceId() override = 0;
};

inline PhysicalDeviceId::~PhysicalDeviceId() {}

// A virtual drive's identifier. The number is the 16-bit target id as a whole:
// target ids above 255 are not folded onto smaller ones (kept to its low 8 bits, target 300
// would name, match and sort as target 44).
class VdId : public RaidElementId {
public:
    explicit VdId(uint16_t id) : id(id) {}
    ~VdId() override = 0;
    uint16_t getId() const { return id; }
    void setId(uint16_t value) { id = value; }
    virtual uint16_t getTargetId() const = 0;
    virtual bool isEqual(const VdId* other) const = 0;

private:
    uint16_t id;
};

inline VdId::~VdId() {}
