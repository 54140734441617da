// A carrier of firmware commands to controllers.
#pragma once

#include <cstdint>

class DpParams;

class DataProvider {
public:
    virtual int32_t process(DpParams& params) = 0;
    virtual bool canHandle(uint8_t kind) = 0;
    virtual ~DataProvider();
};
