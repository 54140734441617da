// Identity of an IT or IR3 adapter.
#include "access/QxItCtrlId.h"

QxItCtrlId::~QxItCtrlId() {}
