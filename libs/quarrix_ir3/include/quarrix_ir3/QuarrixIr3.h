// The IR3 controller library: its one entry point.
#pragma once

#include "firmware/QxLibCmd.h"

// One 36-byte packet in, a library status out.
int ProcessLibCommandIR3(QxLibCmdParam* packet);
