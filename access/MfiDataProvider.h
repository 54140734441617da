// Data provider of the MFI kinds: dispatches a parameter object to its kind's handler.
#pragma once

#include "access/DataProvider.h"
#include "access/DpHandlerTable.h"

class MfiDpErrors;

class MfiDataProvider : public DataProvider {
public:
    MfiDataProvider();
    ~MfiDataProvider() override;
    MfiDataProvider(const MfiDataProvider&) = delete;
    MfiDataProvider& operator=(const MfiDataProvider&) = delete;

    // The handler's status reduced to 16 bits (a handler's -1 arrives as 65535); -1 when no
    // handler takes the kind.
    int32_t process(DpParams& params) override;
    bool canHandle(uint8_t kind) override;

    virtual int32_t processDcmd(DpParams* params) = 0;
    virtual int32_t processDcdb(DpParams* params) = 0;
    virtual int32_t processDriverCommand(DpParams* params) = 0;
    virtual int32_t processStp(DpParams* params) = 0;
    virtual int32_t processSmp(DpParams* params) = 0;
    virtual int32_t processNvme(DpParams* params) = 0;

    int32_t getLastStatus() const;

protected:
    MfiDpErrors* errors;

private:
    DpHandlerTable* handlers;
};
