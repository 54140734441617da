// Failure flags shared by the output sink, the console printer and the command status.
#pragma once

// A write to the output file or the console copy failed.
bool isDriveFull();
void setDriveFull(bool value);
// The console printer could not open the file that copies console output.
bool isLogOpenFailed();
void setLogOpenFailed(bool value);
