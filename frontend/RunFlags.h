// Process-wide flags the command-tool manager derives from the parsed command.
#pragma once

// The command addresses all controllers: status objects leave out "Controller".
extern bool allControllers;
// Verb flags that let an adapter in a recoverable firmware state be detected.
extern bool downloadCommand;
extern bool eraseCommand;
extern bool setGetCommand;
// The command carries VXONLY: IT-family adapters get no data provider.
extern bool vxOnlyCommand;
// Help mode of normalisation, set by the program entry.
extern bool helpMode;
