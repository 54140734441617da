// A request for a new virtual drive: what the user asked for, its levels and sizes.
#pragma once

#include <cstdint>
#include <string>

#include "base/ArrayList.h"

class Adapter;
class Controller;
class PhysicalDevice;
class VdId;

// Owns its spare-drive list (not the drives) and the new VD's id once committed. Sizes are
// in blocks unless a name says KB.
class UnConfiguredVd {
public:
    enum : uint8_t { kLevelUnset = 255, kNameLength = 16 };

    UnConfiguredVd(Controller* controller, uint8_t ioPolicy, uint8_t readPolicy, uint8_t writePolicy,
                   uint8_t alwaysWriteBack, uint8_t nonShared);
    virtual ~UnConfiguredVd();
    UnConfiguredVd(const UnConfiguredVd&) = delete;
    UnConfiguredVd& operator=(const UnConfiguredVd&) = delete;

    virtual int32_t getConfigurableRaidLevelList(ArrayList<uint8_t>** out, uint8_t ssdOnly) = 0;
    // The requested size when it equals the available size, else the computed one.
    virtual int32_t getValidVdSize(uint64_t* out);
    virtual int32_t checkVdSize(uint64_t* out) = 0;
    virtual int32_t getAvailableSize(uint64_t* out) = 0;
    virtual int32_t computeVdSize(uint64_t* out, uint64_t requested) = 0;

    // Strip code to KB: 0 gives 0 (a 512-byte strip), 1 to 13 give 2^(code-1), else -1.
    static int32_t getStripeSize(uint8_t code, int32_t* outKb);
    // 0 when a VD of sizeKb holds at least one full stripe, else -1.
    static int32_t isGreaterThanMinVdSize(uint64_t sizeKb, uint8_t drives, uint8_t raidLevel, uint8_t stripCode,
                                          uint8_t spans);

    int32_t setRaidLevel(uint8_t level);
    uint8_t getRaidLevel() const { return raidLevel; }
    int32_t setStripeSizeExp(uint8_t code) { return set(stripCode, code); }
    uint8_t getStripeSizeExp() const { return stripCode; }
    int32_t getStripeAlignMask(uint64_t* out) const;
    int32_t setSize(uint64_t value) { return set(size, value); }
    uint64_t getSize() const { return size; }
    int32_t setName(const std::string& value);
    const std::string& getName() const { return name; }
    // Takes the id; null is refused.
    int32_t setVdId(VdId* id);
    VdId* getVdId() const { return vdId; }
    ArrayList<PhysicalDevice*>* getPdList() const { return spareDrives; }
    int32_t setWritePolicy(uint8_t value) { return set(writePolicy, value); }
    uint8_t getWritePolicy() const { return writePolicy; }
    uint8_t getReadPolicy() const { return readPolicy; }
    uint8_t getIoPolicy() const { return ioPolicy; }
    uint8_t getDiskCachePolicy() const { return diskCachePolicy; }
    int32_t setEncryptionType(uint8_t value) { return set(encryptionType, value); }
    uint8_t getEncryptionType() const { return encryptionType; }
    Controller* getController() const { return controller; }

protected:
    template <typename T>
    static int32_t set(T& field, T value) {
        field = value;
        return 0;
    }
    // Aligns a block count down to the strip.
    uint64_t align(uint64_t blocks) const;
    // The controller's adapter through its model; null when there is none.
    Adapter* adapter() const;
    // Reads the creation defaults; false when a read fails or both capabilities are set.
    bool readDefaults();

    ArrayList<PhysicalDevice*>* spareDrives;
    Controller* controller;
    uint64_t size = 0;
    uint8_t raidLevel = kLevelUnset;
    uint8_t stripCode = 7;
    uint8_t piFlag = 0;
    uint8_t ioPolicy;
    uint8_t readPolicy;
    uint8_t writePolicy;
    uint8_t alwaysWriteBack;
    uint8_t diskCachePolicy = 0;
    uint8_t encryptionType = 0;
    std::string name;
    VdId* vdId = nullptr;
    uint8_t nonShared;
};

// Data drives of a span by the request's level code; -1 for a level not handled.
int32_t requestDataDrives(uint8_t level, uint32_t drives);
