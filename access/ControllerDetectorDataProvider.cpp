// Fetches what detection needs about one controller.
#include "access/ControllerDetectorDataProvider.h"

ControllerDetectorDataProvider::~ControllerDetectorDataProvider() {}
