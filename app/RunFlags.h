// Process-wide flags the command-tool manager derives from the parsed command.
#pragma once

#include "dispatch/CommandStatus.h"  // allControllers
// Verb flags that let an adapter in a recoverable firmware state be detected.
extern bool downloadCommand;
extern bool eraseCommand;
extern bool setGetCommand;
// The command carries VXONLY: IT-family adapters get no data provider.
extern bool vxOnlyCommand;
// Help mode of normalisation, set by the program entry.
extern bool helpMode;
