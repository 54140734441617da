// Process entry: hands the words to the front end.
#include "app/CtMain.h"
#include "app/edition/Edition.h"
#include "output/OutputErrors.h"
#include "output/OutputSink.h"

int main(int argc, char** argv) {
    // Before anything is written: a stream's buffer is set before its first use, and a reader
    // that stops early ends the answer, not the run.
    endAnswerOnClosedOutput();
    holdStandardOutput();
    selectBuildEdition();
    int status = CtMain::exitStatus(CtMain::main(argc, argv));
    // Output that never reached its file or standard output fails the run.
    closeOutputFile();
    if (!finishRunOutput() && status == 0) status = 1;
    return status;
}
