// Pausing and resuming consistency checks and background initialisations: one walk, two
// wordings. The firmware pauses (or resumes) whichever of the two runs with the same request.
#pragma once

#include <cstdint>

#include "commands/vd/LdCpFrame.h"

struct BgOpTexts;

// The walk of /cx/vx pause|resume cc|bgi; cp is the processor that answers.
int runPauseResume(LdCpBase& cp, CpController* controller, CmdObject* cmd, const BgOpTexts& texts);

// The texts and model calls that tell pausing from resuming.
struct BgOpTexts {
    const char* verb;  // for the list check: "Pause" or "Resume"
    const char* noModel;
    const char* failedFallback;  // controller element and count
    const char* supportFallback;
    bool logSupport;
    const char* noListText;     // null: catalogue message 111
    const char* invalidNumber;  // null: catalogue message 90
    int32_t (VirtualDisk::*valid)(uint8_t*);
    int32_t (VirtualDisk::*request)();
    const char* failedCc;
    const char* failedBgi;
    const char* notPossibleCc;
    const char* notPossibleBgi;
    const char* successWithoutOp;  // null: catalogue message 114
    const char* successCc;
    const char* successBgi;
};
