// What detection is given about one controller.
#include "access/CddpData.h"

CddpData::~CddpData() {}
