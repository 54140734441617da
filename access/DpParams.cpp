// Base of every firmware-command parameter object.
#include "access/DpParams.h"

DpParams::~DpParams() {}
