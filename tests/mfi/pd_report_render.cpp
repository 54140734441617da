// Prints one drive-report fixture as the program prints answers: pd_report_render CASE text|json.
#include <cstdio>
#include <cstring>
#include <string>

#include "mfi/PdReportCases.h"
#include "output/OutputSink.h"

// Builds the named case on a running bench and prints it only if building succeeded; the bench is
// stopped on both paths. Exit code 0 means printed, 1 a case that was not built, 2 a wrong
// argument count.
int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s CASE text|json\n", argv[0]);
        return 2;
    }
    pdtest::PdBench bench;
    bench.start();
    json::Object answer;
    bool built = pdtest::buildReportCase(bench, argv[1], &answer);
    if (built) {
        initOutput();
        setGlobalOutputFormat(std::strcmp(argv[2], "json") == 0 ? kOutputJson : kOutputText);
        setOutputPageLength(0);
        outputObject(answer);
        std::fflush(stdout);
    }
    bench.stop();
    return built ? 0 : 1;
}
