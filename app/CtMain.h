// Program entry of the command-line front end.
#pragma once

#include <cstddef>

// Kept on main's stack: at the end of the run it releases the controller id list.
class CmdToolCleaner {
public:
    CmdToolCleaner() {}
    virtual ~CmdToolCleaner();
};

class CtMain {
public:
    // Runs one command; the result's low 8 bits are the exit status.
    static int main(int argc, char** argv);
    // The process exit status of a result.
    static int exitStatus(int result);

    // "-HELP", "-h", "-?" become "h" in place; "nolog" sets the flag and debug level 0.
    static void rewriteArguments(int argc, char** argv, bool* nolog);
    // The words after the program name joined with one blank after each; sets helpMode.
    // The line is allocated with allocateLine (free it with free); null when that fails.
    static char* joinCommandLine(int argc, char** argv);
    // Allocation of the joined line (malloc); replaceable so that its failure can be exercised.
    static void* (*allocateLine)(size_t size);
};
