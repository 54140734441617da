// Coverage of a forked child counts for the fuzzer in its parent.
#pragma once

// Maps the pages of libFuzzer's coverage counters shared, keeping their contents; nothing
// without libFuzzer.
void shareCoverageCounters();
