// Lists the controller ids one family of access libraries holds.
#include "access/ControllerExplorer.h"

ControllerExplorer::~ControllerExplorer() {}
