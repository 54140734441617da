// Failed writes of the run's output (the output file or standard output), kept for the exit status.
#pragma once

// Records that output meant for target could not be written; error is an errno value, or 0 or a
// negative reason of base/UserFile.h for a target that is no regular file.
// The first failure of a run is the one reported.
void noteOutputWriteFailure(const char* target, int error);
// Flushes standard output, recording its failure; when any output of the run was lost (the
// output file is closed first, see closeOutputFile), writes one line saying so to standard
// error and returns false. A standard output whose reader has gone (a pipe closed early) lost
// nothing: the reader chose to stop.
bool finishRunOutput();
// A reader that closes standard output early ends the answer, never the run: a write to it fails
// (EPIPE) rather than ending the process, so the run goes on to its libraries' exit and its logs'
// end. Installed before anything is written; a program the run starts gets the default back.
void endAnswerOnClosedOutput();