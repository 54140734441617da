// The command layer's console output.
#include "dispatch/DispatchOutput.h"

#include <cstdarg>
#include <cstdio>

#include "frontend/CmdToolManager.h"
#include "output/CtMessage.h"
#include "output/OutputSink.h"
#include "output/json/Json.h"

void printDispatchText(const char* text) {
    if (text != nullptr) printMessage(MSG_STRING, text);
}

void printDispatchStatus(int code, const char* text, uint8_t ctrlIndex) {
    CmdToolManager::getInstance()->printStatus(code, text, ctrlIndex);
}

void printAnswer(const json::Object& answer) { outputObject(answer); }

json::Writer* getCurrentWriter() { return writerForFormat(getGlobalOutputFormat()); }
