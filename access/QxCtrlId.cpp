// Identity of a RAID-family controller.
#include "access/QxCtrlId.h"

QxCtrlId::~QxCtrlId() {}
