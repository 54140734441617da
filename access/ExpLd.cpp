// Operating-system exposure interface.
#include "access/ExpLd.h"

ExpLd::~ExpLd() {}
