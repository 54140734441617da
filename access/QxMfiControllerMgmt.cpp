// The concrete class of the RAID-family sub-manager's singleton.
#include "access/QxMfiControllerMgmt.h"

QxMfiControllerMgmt::~QxMfiControllerMgmt() {}
