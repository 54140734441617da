// The last status the RAID-family data provider returned.
#pragma once

#include <cstdint>

class MfiDpErrors {
public:
    static MfiDpErrors* getInstance();
    virtual ~MfiDpErrors();
    void setLastStatus(int32_t status) { lastStatus = status; }
    int32_t getLastStatus() const { return lastStatus; }

private:
    MfiDpErrors() : lastStatus(0) {}
    int32_t lastStatus;
};
