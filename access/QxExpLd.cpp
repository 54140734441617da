// Exposure object of this platform.
#include "access/QxExpLd.h"

QxExpLd* QxExpLd::getInstance(uint8_t) {
    static QxExpLd instance;
    return &instance;
}

QxExpLd::~QxExpLd() {}
