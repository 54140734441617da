// A library without the access library's entry point, for the missing-entry-point path.
extern "C" __attribute__((visibility("default"))) int QuarrixNoEntry(void) { return 0; }
