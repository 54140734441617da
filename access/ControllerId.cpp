// Identity of a detected controller.
#include "access/ControllerId.h"

ControllerId::~ControllerId() {}
