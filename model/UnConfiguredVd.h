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

    // Accessors: each returns 0; getters deliver through their out-parameter.
    int32_t setRaidLevel(uint8_t level);
    int32_t getRaidLevel(uint8_t* out) const { return get(raidLevel, out); }
    int32_t setStripeSizeExp(uint8_t code) { return set(stripCode, code); }
    int32_t getStripeSizeExp(uint8_t* out) const { return get(stripCode, out); }
    int32_t getStripeAlignMask(uint64_t* out) const;
    int32_t setEncryptionType(uint8_t value) { return set(encryptionType, value); }
    int32_t getEncryptionType(uint8_t* out) const { return get(encryptionType, out); }
    int32_t setIoPolicy(uint8_t value) { return set(ioPolicy, value); }
    int32_t getIoPolicy(uint8_t* out) const { return get(ioPolicy, out); }
    int32_t setReadPolicy(uint8_t value) { return set(readPolicy, value); }
    int32_t getReadPolicy(uint8_t* out) const { return get(readPolicy, out); }
    int32_t setWritePolicy(uint8_t value) { return set(writePolicy, value); }
    int32_t getWritePolicy(uint8_t* out) const { return get(writePolicy, out); }
    int32_t setAlwaysWriteBack(uint8_t value) { return set(alwaysWriteBack, value); }
    int32_t getAlwaysWriteBack(uint8_t* out) const { return get(alwaysWriteBack, out); }
    int32_t setDiskCachePolicy(uint8_t value) { return set(diskCachePolicy, value); }
    int32_t getDiskCachePolicy(uint8_t* out) const { return get(diskCachePolicy, out); }
    int32_t setCacheBypass(uint8_t bypassSize, uint8_t bypassMode) {
        cacheBypassSize = bypassSize;
        return set(cacheBypassMode, bypassMode);
    }
    int32_t getCacheBypass(uint8_t* bypassSize, uint8_t* bypassMode) const {
        *bypassSize = cacheBypassSize;
        return get(cacheBypassMode, bypassMode);
    }
    int32_t setEmulationType(uint8_t value) { return set(emulationType, value); }
    int32_t getEmulationType(uint8_t* out) const { return get(emulationType, out); }
    int32_t setSize(uint64_t value) { return set(size, value); }
    int32_t getSize(uint64_t* out) const { return get(size, out); }
    int32_t setCacheVd(uint8_t value) { return set(cacheVd, value); }
    int32_t getCacheVd(uint8_t* out) const { return get(cacheVd, out); }
    int32_t setPowerSavePolicy(uint8_t value) { return set(powerSavePolicy, value); }
    int32_t getPowerSavePolicy(uint8_t* out) const { return get(powerSavePolicy, out); }
    int32_t setUnmap(uint8_t value) { return set(unmap, value); }
    int32_t getUnmap(uint8_t* out) const { return get(unmap, out); }
    // 8 turns protection information on.
    int32_t setPiFlag(uint8_t value) { return set(piFlag, value); }
    int32_t getPiFlag(uint8_t* out) const { return get(piFlag, out); }
    int32_t setNonShared(uint8_t value) { return set(nonShared, value); }
    int32_t getNonShared(uint8_t* out) const { return get(nonShared, out); }
    int32_t setHotSpareOption(uint8_t value) { return set(hotSpareOption, value); }
    int32_t getHotSpareOption(uint8_t* out) const { return get(hotSpareOption, out); }
    // A name longer than 15 characters is refused (-1) and changes nothing.
    int32_t setName(const std::string& value);
    int32_t getName(std::string* out) const { return get(name, out); }
    // Takes the id; null is refused (-1).
    int32_t setVdId(VdId* id);
    int32_t getVdId(VdId** out) const { return get(vdId, out); }
    // The drives to become dedicated spares of the new VD (the list is the request's).
    int32_t getPdList(ArrayList<PhysicalDevice*>** out) const { return get(spareDrives, out); }
    int32_t getInitOption(uint8_t* out) const { return get(initOption, out); }
    int32_t getConfigFlags(uint8_t* first, uint8_t* second, uint8_t* third) const {
        *first = configFlags[0];
        *second = configFlags[1];
        return get(configFlags[2], third);
    }
    Controller* getController() const { return controller; }

protected:
    template <typename T>
    static int32_t set(T& field, T value) {
        field = value;
        return 0;
    }
    template <typename T>
    static int32_t get(const T& field, T* out) {
        *out = field;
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
    uint8_t emulationType = 0;
    uint8_t cacheBypassSize = 0;
    uint8_t cacheBypassMode = 0;
    std::string name;
    VdId* vdId = nullptr;
    uint8_t encryptionType = 0;
    uint8_t powerSavePolicy = 0;
    uint8_t cacheVd = 0;
    uint8_t initOption = 0;
    uint8_t nonShared;
    uint8_t configFlags[3] = {};
    uint8_t unmap = 0;
    uint8_t hotSpareOption = 0;
};
