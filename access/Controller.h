// A detected storage controller: identity, class type codes, data providers and PCI record.
#pragma once

#include <cstdint>
#include <string>

#include "access/ControllerDetectMethodList.h"
#include "access/ControllerTypeList.h"
#include "access/ControllerTypes.h"
#include "base/ArrayList.h"

class ControllerId;
class DataProvider;
class DpParams;

class Controller {
public:
    enum : uint32_t { kPciInfoSize = 112 };
    enum : uint16_t { kTypeListCapacity = 32 };

    explicit Controller(ControllerId* id);
    Controller(const Controller&) = delete;
    Controller& operator=(const Controller&) = delete;

    virtual int getTypeCode();
    virtual ControllerTypeList& getTypeList();
    virtual const char* getName() = 0;
    virtual ControllerId* getControllerId();
    virtual void release();
    virtual uint8_t getBaseIndex() = 0;
    virtual std::string getVendorName() = 0;
    virtual ~Controller() = 0;

    // Runs one firmware command: the first provider that accepts the kind carries it.
    // -1 when none accepts it.
    int32_t execute(DpParams& params);
    void addDataProvider(DataProvider* provider);
    // Fills a 112-byte PCI information record. The library's whole status on failure.
    int32_t getPciInfo(uint8_t* out);

    uint16_t getProviderCount() const { return providers->getCount(); }
    // Commands sent so far that may have changed the controller: every command but the plain
    // reads of its records and lists. Equal counts mean the controller is as it was.
    uint32_t getChangeCount() const { return changeCount; }
    // The OEM id the controller reported when the command layer accepted it (0 until then).
    uint8_t getOemId() const { return oemId; }
    void setOemId(uint8_t value) { oemId = value; }
    // The read that identifies the controller (a controller's information, a RAID controller's OEM
    // information, an adapter's discovery read) when it failed: its name and status (0: it
    // answered), a firmware status or a library's. Such a controller keeps its number, and every
    // command for it fails with this status.
    int32_t getIdentityReadStatus() const { return identityReadStatus; }
    const char* getIdentityRead() const { return identityRead; }
    bool isIdentityStatusFirmware() const { return identityStatusFirmware; }
    void setIdentityReadFailure(const char* read, int32_t status, bool firmwareStatus = false) {
        identityRead = read;
        identityReadStatus = status;
        identityStatusFirmware = firmwareStatus;
    }

    static void addDetectMethod(const DetectMethod& method);

protected:
    ControllerTypeList typeList;

private:
    ControllerId* id;  // owned by the discovery list
    ArrayList<DataProvider*>* providers;
    uint8_t pciInfo[kPciInfoSize];
    uint8_t oemId;
    const char* identityRead = "";  // a static text
    int32_t identityReadStatus = 0;
    bool identityStatusFirmware = false;
    uint32_t changeCount = 0;
};

// The type code the detection tree gives the controller; 255 when no class claims it.
uint16_t detectControllerType(CddpData* data);

// Added to a controller's base index when the first controller is numbered.
uint8_t getControllerIndexBase();
void setControllerIndexBase(uint8_t base);
