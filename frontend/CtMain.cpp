// Program entry of the command-line front end (placeholder until the front end lands).
#include "frontend/CtMain.h"

int CtMain::main(int, char**) { return 0; }
