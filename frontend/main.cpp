// Process entry: hands the words to the front end.
#include "frontend/CtMain.h"

int main(int argc, char** argv) { return CtMain::exitStatus(CtMain::main(argc, argv)); }
