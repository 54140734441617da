// The "Command Status" answer the command layer and the front end print themselves.
#pragma once

// The command addresses all controllers: status objects leave out "Controller".
extern bool allControllers;

// Prints one "Command Status" object through the run's writer; returns 0. `named`: the controller
// is named under /call too (an answer that stands for one controller among all).
int printCommandStatus(int failure, const char* description, int ctrlIndex, bool named = false);
