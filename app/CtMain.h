// Program entry of the command-line front end.
#pragma once

#include <cstddef>
#include <cstdlib>

// Kept on main's stack: at the end of the run it releases the controller id list.
class CmdToolCleaner {
public:
    CmdToolCleaner() {}
    virtual ~CmdToolCleaner();
};

class CtMain {
public:
    // Allocation of the joined line (malloc on the program's own path; a test gives a failing
    // one). What it returns is freed with free.
    typedef void* (*LineAllocator)(size_t size);

    // Runs one command; the result's low 8 bits are the exit status.
    static int main(int argc, char** argv) { return main(argc, argv, std::malloc); }
    static int main(int argc, char** argv, LineAllocator allocateLine);
    // The process exit status of a result.
    static int exitStatus(int result);

    // "-HELP", "-h", "-?" become "h" in place; "nolog" sets the flag and debug level 0.
    static void rewriteArguments(int argc, char** argv, bool* nolog);
    // The words after the program name joined with one blank after each; sets helpMode.
    // The line is allocated with allocateLine (free it with free); null when that fails.
    static char* joinCommandLine(int argc, char** argv) { return joinCommandLine(argc, argv, std::malloc); }
    static char* joinCommandLine(int argc, char** argv, LineAllocator allocateLine);
};
