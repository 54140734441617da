// Operating-system services that differ between platforms.
#include "access/System.h"

System::~System() {}
