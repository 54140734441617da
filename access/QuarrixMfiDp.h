// The RAID-family data provider singleton over libquarrix.so.
#pragma once

#include "access/ControllerTypes.h"
#include "access/QuarrixDp.h"

class QuarrixMfiDp : public QuarrixDp {
public:
    // Created on first use, which loads and initialises the library.
    static QuarrixMfiDp* getInstance();
    // The provider for controller-id type 0 or 255, else null.
    static QuarrixMfiDp* getInstanceForType(uint8_t type);
    static void releaseInstance();

    int getLibraryKind() override { return 0; }
    ~QuarrixMfiDp() override;

private:
    QuarrixMfiDp();
};
