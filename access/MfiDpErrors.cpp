// The last status the RAID-family data provider returned.
#include "access/MfiDpErrors.h"

MfiDpErrors* MfiDpErrors::getInstance() {
    static MfiDpErrors instance;
    return &instance;
}

MfiDpErrors::~MfiDpErrors() {}
