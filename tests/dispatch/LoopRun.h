// One run of the command loop in a process of its own: a fresh folder with the RAID host's state
// (no IT adapter beside it) and the stand-in library, the processor bindings and the JSON writer,
// and the all-controllers command of a test processor.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/ProcessorBindings.h"
#include "command/CmdObject.h"
#include "command/TokenIds.h"
#include "dispatch/CpSubFactory.h"
#include "output/CtPrint.h"
#include "output/OutputSink.h"

namespace looprun {

inline void writeFile(const std::string& path, const std::string& text) {
    FILE* f = std::fopen(path.c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fputs(text.c_str(), f);
    std::fclose(f);
}

// Makes the folder (into *dir) over the host state and works in it.
inline void startHost(const std::string& state, std::string* dir) {
    const char* bin = std::getenv("RAV_BIN");
    ASSERT_NE(bin, nullptr);
    char templ[] = "/tmp/rav_loop_XXXXXX";
    ASSERT_NE(mkdtemp(templ), nullptr);
    *dir = templ;
    writeFile(*dir + "/simhost.json", state);
    writeFile(*dir + "/driver.json", "{\"adapters\": []}");
    setenv("QUARRIX_SIM_STATE", (*dir + "/simhost.json").c_str(), 1);
    setenv("QXDRV_SIM_STATE", (*dir + "/driver.json").c_str(), 1);
    ASSERT_EQ(symlink((std::string(bin) + "/libquarrix.so").c_str(), (*dir + "/libquarrix.so").c_str()), 0);
    ASSERT_EQ(chdir(dir->c_str()), 0);
}

// The bindings, the JSON writer on the console, and the test processor under its id.
inline void bind(uint16_t probeId, CommandProcessor* (*create)(uint16_t)) {
    installProcessorBindings();
    initOutput();
    CtPrint::getInstance()->setPrintFlags(CtPrint::kConsole);
    setGlobalOutputFormat(kOutputJson);
    CpSubFactory::getInstance()->registerCreator(probeId, bindFunction<CpCreator>(create));
}

// The new-syntax show for all controllers, with the test processor's id.
inline ArrayList<ParsedObject*>* allControllersCommand(uint16_t probeId) {
    CmdObject* cmd = new CmdObject();
    cmd->setTokenId(TOKEN_SHOW);
    cmd->setSubTokenId(probeId);
    cmd->setNewSyntax(1);
    cmd->setCtrlIndex(252);
    ArrayList<ParsedObject*>* list = new ArrayList<ParsedObject*>(1);
    list->add(cmd);
    return list;
}

// A show of the test processor's id for controller 0, in new or old syntax.
inline ArrayList<ParsedObject*>* firstControllerCommand(uint16_t probeId, bool newSyntax) {
    CmdObject* cmd = new CmdObject();
    cmd->setTokenId(TOKEN_SHOW);
    cmd->setSubTokenId(probeId);
    cmd->setNewSyntax(newSyntax ? 1 : 0);
    cmd->setCtrlIndex(0);
    ArrayList<ParsedObject*>* list = new ArrayList<ParsedObject*>(1);
    list->add(cmd);
    return list;
}

}  // namespace looprun
