// Data provider of the IT-family libraries linked into the program: it hands library command
// packets to the IT library's or the IR3 library's entry point.
#pragma once

#include <cstdint>

#include "access/ControllerTypes.h"
#include "access/DataProvider.h"
#include "firmware/QxLibCmd.h"

class QuarrixItDp : public DataProvider {
public:
    enum : uint8_t { kUnusable = 0, kUsable = 1 };

    // The provider of library tag 15 (IT) or 16 (IR3); null for other tags, for a library whose
    // initialisation failed (tried again on the next call unless it listed adapters), and for
    // every tag with VXONLY.
    static QuarrixItDp* getInstance(uint32_t type);
    // A library whose initialisation failed after it had listed its adapters (the IT library's own
    // event registration): the number of adapters listed, with the list and the status; 0 for
    // any other library. Such a library stays without a provider for the run.
    static uint16_t failedListing(uint32_t type, QxCtrlList* list, int32_t* status);
    // Set by the front end before detection.
    static void setVxOnly(bool value);

    // Packets of QuarrixItDpParams; -1 without an entry point or in a failed state.
    int32_t process(DpParams& params) override;
    bool canHandle(uint8_t kind) override;
    ~QuarrixItDp() override;

    // 1 without an entry point, else the library's status unchanged.
    int32_t processLibCommand(QxLibCmdParam* packet);
    // A read the program sends to a device through the library's pass-through (its data block comes
    // back filled): through processLibCommand, asked once more as it was sent when it fails or comes
    // back short, but not for the device's own SCSI status or a driver that stayed busy for it.
    int32_t processDeviceRead(QxLibCmdParam* packet);
    // A packet of the given type and command with one data block, through processLibCommand.
    int32_t sendLibCommand(uint8_t cmdType, uint8_t cmd, uint32_t libCtrlId, void* data, uint32_t dataSize);
    // The discovery read that failed for a listed adapter (a static text) and its status, or null.
    const char* discoveryFailure(uint32_t libCtrlId, int32_t* status) const;
    // The control-device number the library found a listed controller at (-1: a management
    // interface showed it); *typeUnknown when its adapter information failed there.
    int32_t controlDeviceNumber(uint32_t libCtrlId, bool* typeUnknown) const;
    uint8_t getState() const { return state; }
    void setDefaultCtrlId(uint32_t id) { defaultCtrlId = id; }
    static int getZero() { return 0; }

    // Sends the exit packet to every provider in use; the first failure's status, its text in *failure.
    static int32_t exitLibraries(const char** failure);

private:
    explicit QuarrixItDp(const char* libraryName);
    // The driver requests of this thread its library's transport found busy through its retries.
    uint32_t driverStayedBusy() const;
    // The page of this thread whose latest request since the mark failed with that status (its
    // library's page marks); 0 when none.
    uint32_t failedPage(uint32_t mark, uint32_t status, uint8_t* type, uint8_t* number, uint8_t* write) const;

    ProcessLibCommandFn entry;
    uint32_t defaultCtrlId;
    uint8_t state;
};
