// Process entry: hands the words to the front end.
#include "app/CtMain.h"
#include "app/edition/Edition.h"

int main(int argc, char** argv) {
    selectBuildEdition();
    return CtMain::exitStatus(CtMain::main(argc, argv));
}
