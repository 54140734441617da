// Identity of an IT or IR3 adapter: library id, PCI location and discovery status.
#pragma once

#include "access/ControllerId.h"

class QxItCtrlId : public ControllerId {
public:
    // Discovery statuses. kReadFailed: a discovery read failed or stayed short (see setReadFailure).
    enum : uint32_t { kUsable = 1, kReadFailed = 2, kInvalidRecoverable = 0x8135, kInvalidUnrecoverable = 0x8161 };

    QxItCtrlId(uint32_t libCtrlId, uint32_t bus, uint8_t device, uint8_t function, uint16_t domain, uint32_t status,
               uint8_t index = kNotNumbered)
        : ControllerId(index),
          libCtrlId(libCtrlId),
          bus(bus),
          device(device),
          function(function),
          domain(domain),
          status(status) {}
    ~QxItCtrlId() override;

    uint32_t getLibCtrlId() const { return libCtrlId; }
    uint32_t getBus() const { return bus; }
    uint8_t getDevice() const { return device; }
    uint8_t getFunction() const { return function; }
    uint16_t getDomain() const { return domain; }
    uint32_t getStatus() const { return status; }
    // Whether the PCI location above was read (else it is zero).
    bool locationRead() const { return locationWasRead; }
    void setLocationUnread() { locationWasRead = false; }
    void setStatus(uint32_t value) { status = value; }

    // The failed discovery read (a static text) and its library status. detectorReads: the
    // detector's controller-information read decides again; otherwise the adapter stays failed.
    void setReadFailure(const char* read, int32_t readStatus, bool detectorReads) {
        status = kReadFailed;
        failedRead = read;
        failedStatus = readStatus;
        detectorDecides = detectorReads;
    }
    const char* getFailedRead() const { return failedRead; }
    int32_t getFailedStatus() const { return failedStatus; }
    bool detectorRereads() const { return detectorDecides; }

    // The control-device number the library found the adapter at (-1: a management interface
    // showed it), and whether its type is unknown there (its adapter information failed).
    void setControlDevice(int32_t number, bool unknownType) {
        controlNumber = number;
        typeUnknown = unknownType;
    }
    int32_t getControlNumber() const { return controlNumber; }
    bool isTypeUnknown() const { return typeUnknown; }

private:
    uint32_t libCtrlId;
    uint32_t bus;
    uint8_t device;
    uint8_t function;
    uint16_t domain;
    uint32_t status;
    const char* failedRead = "";
    int32_t failedStatus = 0;
    bool detectorDecides = false;
    int32_t controlNumber = -1;
    bool typeUnknown = false;
    bool locationWasRead = true;
};
