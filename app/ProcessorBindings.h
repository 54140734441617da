// The processor classes bound to the rows of the registration table.
#pragma once

// Hands the bindings to the registration procedures; the command-tool manager calls it.
void installProcessorBindings();
