// Data provider over the RAID-family access library: MFI frames become library command packets.
#pragma once

#include "access/MfiDataProvider.h"
#include "firmware/QxLibCmd.h"

class DriverMfiDPParams;
class MfiDpParams;

// The status of a read whose reply describes another object than the one asked for: the caller
// fails as for any failed read, and nothing is written back. (A reply that does not fill its
// record answers busy from the provider.)
const int32_t kIncompleteReply = -1;

class QuarrixDp : public MfiDataProvider {
public:
    // Loads the library through System and initialises it.
    QuarrixDp(const char* libraryName, const char* entryName);
    // Uses the given entry point (a library already in the process); no handle to unload.
    explicit QuarrixDp(ProcessLibCommandFn entry);
    ~QuarrixDp() override;

    int32_t processDcmd(DpParams* params) override;
    int32_t processDcdb(DpParams* params) override;
    int32_t processDriverCommand(DpParams* params) override;
    int32_t processStp(DpParams* params) override;
    int32_t processSmp(DpParams* params) override;
    int32_t processNvme(DpParams* params) override;
    virtual int getLibraryKind() = 0;

    // Frame to packet, library call, copy-back. 1 without entry point or controller id.
    int32_t Send_MfiFrame(MfiDpParams* params);
    // Packet 6.3 for a driver command.
    int32_t sendDriverCommand(DriverMfiDPParams* params);
    // 1 without an entry point, else the library's status.
    int32_t processLibCommand(QxLibCmdParam* packet);
    // A packet of the given type and command with one data block, through processLibCommand.
    int32_t sendLibCommand(uint8_t cmdType, uint8_t cmd, uint32_t libCtrlId, void* data, uint32_t dataSize);
    // Packet 0.9, then unloads; a failed exit leaves the library loaded and is returned.
    int32_t unloadLibrary();
    int32_t exitLibrary();

    bool hasEntryPoint() const { return entry != nullptr; }
    // Whether the library's initialisation answered 0 (false without an entry point).
    bool libraryStarted() const { return started; }
    // The status of the library's start as last asked (0: started; also 0 without an entry point).
    int32_t libraryStartStatus() const { return startStatus; }
    // Another entry of the loaded library, or null (also when no library was loaded).
    void* librarySymbol(const char* name);

private:
    // The frame of an MFI parameter object as it stands; -1 for any other object.
    int32_t sendFrameOf(DpParams* params);
    void initLibrary();

    void* handle;
    ProcessLibCommandFn entry;
    bool started = false;
    int32_t startStatus = 0;
};
