// The per-run command loop over controllers.
#include "dispatch/CpControllerMgmt.h"

#include <cstdio>
#include <string>

#include "command/CmdObject.h"
#include "command/TokenIds.h"
#include "dispatch/ControllerAccess.h"
#include "dispatch/CpController.h"
#include "dispatch/CpControllerFactory.h"
#include "dispatch/DispatchOutput.h"
#include "dispatch/ProcessorRegistrations.h"
#include "document/json/Json.h"
#include "firmware/FwStatus.h"
#include "firmware/QxLibCmd.h"
#include "log/DebugLog.h"
#include "output/CommandStatus.h"
#include "output/CtMessage.h"
#include "output/OutputSink.h"

// Runs a list of parsed commands on the controllers of this run, then ends the run and frees what
// it held. processCommands gets one wrapper from getController, or one for each controller from
// getAllControllers, runs them, and leaves through endRun. Controllers are discovered and numbered
// when a command first needs them, and the ids and controllers lists keep them for the commands
// that follow. ctrlBusy is the state shared by these steps: once a busy answer during numbering
// sets it, the loop prints the busy answer and takes no further command.
uint8_t ctrlBusy = 0;

namespace {

// The acceptance check; a controller that answers busy marks the run busy.
cpaccess::Acceptance acceptMarkingBusy(Controller* controller) {
    bool busy = false;
    cpaccess::Acceptance a = cpaccess::accept(controller, &busy);
    // The flag is raised here but not lowered, so a later controller that answers normally cannot
    // hide an earlier busy one.
    if (busy) ctrlBusy = 1;
    return a;
}

// Verbs that run on a wrapper without a controller when none is found.
bool isControllerFreeVerb(uint16_t verb, bool allControllers) {
    if (isVersionHelpVerb(verb)) return true;
    // The flag matters for TOKEN_HELP_VWCLI alone: getController passes false, so that verb with a
    // controller number still needs its controller, while version and help verbs pass either way.
    return allControllers && verb == TOKEN_HELP_VWCLI;
}

// A failed identity read's status: a firmware status (a RAID controller's OEM query) in decimal
// with its text, without trailing blanks; a library's status in hex.
std::string statusWords(Controller* controller, int32_t status) {
    char words[160];
    if (!cpaccess::identityStatusIsFirmware(controller)) {
        std::snprintf(words, sizeof(words), "0x%x", static_cast<unsigned>(status));
        return words;
    }
    std::string text = cpaccess::statusText(status, "no status text");
    // For a text of blanks only, find_last_not_of gives npos, and npos + 1 wraps to 0, so the
    // whole text is erased. Otherwise the cut falls just behind the last visible character.
    text.erase(text.find_last_not_of(" \n") + 1);
    std::snprintf(words, sizeof(words), "%d (%s)", static_cast<int>(status), text.c_str());
    return words;
}

// "the <read> of controller N failed with status S", S as the answers give it.
std::string failedReadText(Controller* controller) {
    return cpaccess::failedReadLine(cpaccess::identityRead(controller), cpaccess::ctrlIndex(controller),
                                    cpaccess::identityReadStatus(controller),
                                    cpaccess::identityStatusIsFirmware(controller));
}

// Deletes the wrappers from index from onward, each with the command it owns, but neither the list
// nor the controllers. The loop passes wi + 1 because the wrappers up to wi are already deleted or
// parked in pending.
void deleteWrappers(ArrayList<CpController*>* wrappers, uint16_t from) {
    if (wrappers == nullptr) return;
    for (uint16_t i = from; i < wrappers->getCount(); ++i) delete wrappers->get(i);
}

// The start of the RAID-family library answered busy, asked twice: no controller is numbered.
bool startAnsweredBusy() {
    if (cpaccess::libraryStartFailure() != static_cast<int32_t>(QX_STATUS_BUSY)) return false;
    // The line is printed only while ctrlBusy is still clear, so asking again does not repeat it.
    if (!ctrlBusy) std::fputs("The RAID controllers' library answered busy when it was started\n", stderr);
    ctrlBusy = 1;
    return true;
}

}  // namespace

void CpControllerMgmt::noteBusyWhenNumbered(unsigned number) {
    std::fprintf(stderr, "Controller %u answered busy when it was numbered\n", number);
    // busyNumber is what the closing busy answer under /call names. A number past kLastController
    // could be read as "all" or "none", so kNoController is stored in its place.
    busyNumber = number <= ParsedObject::kLastController ? static_cast<uint8_t>(number) : ParsedObject::kNoController;
}

void CpControllerMgmt::numberController(Controller* controller, uint8_t number) {
    // The failed controller is looked up before this one joins the list, and callers must add the
    // controller only after this call: the next test takes the last list entry as the one numbered
    // just before. With controller 1 failed, numbering 2 prints the warning; when 3 is numbered
    // the last entry is 2, so the warning is not repeated.
    Controller* failed = firstFailedIdentityRead();
    cpaccess::setCtrlIndex(controller, number);
    if (failed != nullptr && controllers->get(controllers->getCount() - 1) == failed) {
        // The first controller numbered after the failed one.
        const int32_t status = cpaccess::identityReadStatus(failed);
        std::fprintf(stderr,
                     "Controllers %u and after: the controller numbers are uncertain: the %s of controller %u failed "
                     "with status %s, and %s; their commands fail\n",
                     number, cpaccess::identityRead(failed), cpaccess::ctrlIndex(failed),
                     statusWords(failed, status).c_str(),
                     cpaccess::isItFamily(failed) ? "that adapter may be one that takes no number"
                                                  : "this edition may not manage that controller");
    }
    const int32_t status = cpaccess::identityReadStatus(controller);
    if (status == 0) return;
    std::fprintf(stderr, "Controller %u: the %s failed with status %s; its commands fail\n", number,
                 cpaccess::identityRead(controller), statusWords(controller, status).c_str());
}

Controller* CpControllerMgmt::firstFailedIdentityRead() {
    // The list is filled in number order, so the first hit is the failed controller with the
    // lowest number. A null list, before anything is numbered, simply gives null.
    for (uint16_t i = 0; controllers != nullptr && i < controllers->getCount(); ++i)
        if (cpaccess::identityReadStatus(controllers->get(i)) != 0) return controllers->get(i);
    return nullptr;
}

// Gives the status that forbids sending anything to this controller, or 0. With 0 good, 1 failed
// and 2 good, controller 0 gets 0, controller 1 its own status, and controller 2 the status of
// controller 1 with the text about uncertain numbers. The text pointer may be null when only the
// status is wanted.
int32_t CpControllerMgmt::numberingRefusal(Controller* controller, std::string* text) {
    if (controller == nullptr) return 0;
    if (const int32_t own = cpaccess::identityReadStatus(controller)) {
        if (text != nullptr)
            *text = cpaccess::identityStatusIsFirmware(controller)
                        ? cpaccess::statusText(own, "Failed to read the controller's OEM information")
                        : failedReadText(controller);
        return own;
    }
    // The controllers list runs in number order.
    for (uint16_t i = 0; controllers != nullptr && i < controllers->getCount(); ++i) {
        Controller* earlier = controllers->get(i);
        // Reaching the controller itself ends the search, since a failure behind it cannot shift
        // its number.
        if (earlier == controller) return 0;
        const int32_t status = cpaccess::identityReadStatus(earlier);
        if (status == 0) continue;
        if (text != nullptr) *text = "the controller numbers are uncertain: " + failedReadText(earlier);
        return status;
    }
    return 0;
}

std::string CpControllerMgmt::identityFailureText() {
    Controller* failed = firstFailedIdentityRead();
    if (failed == nullptr) return "";
    std::string text = failedReadText(failed);
    // The addition is made only if something was numbered behind the failed controller. A failure
    // of controller 2 with a controller 3 present adds "controllers 3 and after".
    if (controllers->get(controllers->getCount() - 1) != failed) {
        char after[96];
        std::snprintf(after, sizeof(after), "; the numbers of controllers %u and after are uncertain",
                      cpaccess::ctrlIndex(failed) + 1u);
        text += after;
    }
    return text;
}

CpControllerMgmt* CpControllerMgmt::getInstance() {
    static CpControllerMgmt instance;
    return &instance;
}

CpControllerMgmt::CpControllerMgmt() : ids(nullptr), controllers(nullptr), busyNumber(ParsedObject::kNoController) {
    // The wrapper creators have to be in the factory before a command asks for a wrapper; building
    // the single instance is what ensures that.
    registerControllerWrappers();
    ctrlBusy = 0;
    cpaccess::startControllerManagement();
}

// Frees nothing: endRun releases the lists, because the models have to go before the controllers.
CpControllerMgmt::~CpControllerMgmt() {}

void CpControllerMgmt::loadControllerIds() {
    // Only a list that was obtained is kept. After a null result the next call asks discover
    // again.
    if (ids != nullptr) return;
    bool managerMissing = false;
    ids = cpaccess::discover(&managerMissing);
    if (managerMissing) printDispatchMessage(MSG_CTRL_MGMT_CREATE_FAILED);
}

Controller* CpControllerMgmt::findController(uint8_t index) {
    if (controllers == nullptr) return nullptr;
    for (uint16_t i = 0; i < controllers->getCount(); ++i) {
        Controller* c = controllers->get(i);
        if (c != nullptr && cpaccess::ctrlIndex(c) == index) return c;
    }
    return nullptr;
}

// Finds or numbers the one controller a command names. A returned wrapper owns cmd; on null the
// caller still owns it and has to delete it.
CpController* CpControllerMgmt::getController(CmdObject* cmd) {
    if (cmd == nullptr) return nullptr;
    uint8_t index = cmd->getCtrlIndex();
    uint16_t verb = cmd->getTokenId();
    bool newSyntax = cmd->isNewSyntax();
    if (index == ParsedObject::kNoController) return new CpController(nullptr, cmd);

    // A controller numbered by an earlier command is reused as it is. Otherwise the walk below
    // creates controllers only up to the wanted number: asking for 2 first numbers 0, 1 and 2 when
    // numbering starts at 0, and leaves the identities behind them untouched.
    Controller* found = findController(index);
    if (found == nullptr) {
        loadControllerIds();
        if (startAnsweredBusy()) return nullptr;
        if (ids == nullptr) {
            if (isControllerFreeVerb(verb, false)) return new CpController(nullptr, cmd);
            if (!newSyntax) {
                std::fputs("ERROR:Could not detect controller.\n", stdout);
                printDispatchMessage(MSG_CTRL_ID_LIST_FAILED);
            }
            return nullptr;
        }
        // Resume numbering after the last numbered identity.
        uint16_t start = 0;
        // next stays -1 while no identity has a number. Searching from the end, identities
        // numbered 0, 1, 255, 255 give start 2 and next 2. A rejected identity between two
        // numbered ones is not asked again, while one behind the last numbered is.
        int next = -1;
        for (uint16_t i = ids->getCount(); i > 0; --i) {
            uint8_t n = cpaccess::idIndex(ids->get(i - 1));
            if (n != ParsedObject::kNoController) {
                start = i;
                next = n + 1;
                break;
            }
        }
        // The last identity already has a number, so the one wanted does not exist. The test on
        // next keeps an empty identity list from ending here; that case goes on to the "not
        // present" handling below.
        if (start >= ids->getCount() && next >= 0) return nullptr;
        for (uint16_t i = start; i < ids->getCount() && found == nullptr; ++i) {
            Controller* c = cpaccess::createController(ids->get(i));
            if (c == nullptr) continue;
            cpaccess::Acceptance a = acceptMarkingBusy(c);
            // A missing provider ends the whole walk, whereas a rejected controller is dropped
            // without using up a number: if the second of three is rejected, the third gets the
            // number the second would have had.
            if (a == cpaccess::kNoProvider) {
                cpaccess::deleteController(c);
                return nullptr;
            }
            if (a != cpaccess::kAccepted) {
                cpaccess::deleteController(c);
                continue;
            }
            // Only the first accepted controller of the run asks firstIndex; the later ones count
            // on from the last number given.
            int number = next < 0 ? cpaccess::firstIndex(c) : next;
            if (ctrlBusy) {
                // Its number and those after it are uncertain: the walk ends with the busy answer.
                noteBusyWhenNumbered(static_cast<unsigned>(number));
                cpaccess::deleteController(c);
                return nullptr;
            }
            if (number > ParsedObject::kLastController) {
                // 252 and 255 mean "all" and "none": no controller may carry them.
                cpaccess::deleteController(c);
                break;
            }
            // Numbering comes before the add because numberController compares against the last
            // entry of the list.
            numberController(c, static_cast<uint8_t>(number));
            next = number + 1;
            if (controllers == nullptr) controllers = new ArrayList<Controller*>(4);
            controllers->add(c);
            if (number == index) found = c;
        }
        // The controllers numbered on the way stay in the list even when the wanted one was not
        // reached, and endRun releases them.
        if (found == nullptr) {
            if (isControllerFreeVerb(verb, false)) return new CpController(nullptr, cmd);
            if (!newSyntax) printDispatchMessage(MSG_CTRL_NOT_PRESENT);
            return nullptr;
        }
    }
    CpControllerFactory* factory = CpControllerFactory::getInstance();
    if (factory == nullptr) return nullptr;
    CpController* wrapper = factory->create(found, cmd);
    if (wrapper == nullptr) printDispatchMessage(MSG_CP_CONTROLLER_CREATE_FAILED);
    return wrapper;
}

// Returns one wrapper for each controller, each with its own copy of cmd, so cmd itself remains
// the caller's on success and on null. The acceptance checks run over all created controllers
// first, and numbers are given only afterwards, to the accepted ones.
ArrayList<CpController*>* CpControllerMgmt::getAllControllers(CmdObject* cmd) {
    if (cmd == nullptr) return nullptr;
    if (controllers == nullptr) {
        loadControllerIds();
        if (startAnsweredBusy() || ids == nullptr) return nullptr;
        ArrayList<Controller*>* made = cpaccess::createControllers(ids);
        if (made == nullptr) return nullptr;
        ArrayList<Controller*>* accepted = new ArrayList<Controller*>(made->getCount());
        bool noProvider = false;
        for (uint16_t i = 0; i < made->getCount(); ++i) {
            Controller* c = made->get(i);
            if (c == nullptr) continue;
            // The controllers after one busy when it was numbered are asked nothing.
            if (noProvider || ctrlBusy) {
                cpaccess::deleteController(c);
                continue;
            }
            cpaccess::Acceptance a = acceptMarkingBusy(c);
            if (a == cpaccess::kAccepted && ctrlBusy) {
                const uint16_t before = accepted->getCount();
                // The busy controller has no number yet, so the one it would have had is worked
                // out: with a first index of 0 and three controllers accepted before it, it is
                // reported as controller 3.
                noteBusyWhenNumbered((before > 0 ? cpaccess::firstIndex(accepted->get(0)) : cpaccess::firstIndex(c)) +
                                     before);
                cpaccess::deleteController(c);
            } else if (a == cpaccess::kAccepted) {
                accepted->add(c);
            } else {
                cpaccess::deleteController(c);
                if (a == cpaccess::kNoProvider) noProvider = true;
            }
        }
        // Only the list goes here; each controller in it was either deleted above or moved to
        // accepted.
        delete made;
        // A missing provider discards the controllers accepted before it as well. The member list
        // stays null, so the next command for all controllers starts over.
        if (noProvider || accepted->getCount() == 0) {
            for (uint16_t i = 0; i < accepted->getCount(); ++i) cpaccess::deleteController(accepted->get(i));
            delete accepted;
            return nullptr;
        }
        int number = cpaccess::firstIndex(accepted->get(0));
        // The list has to exist and grow one entry at a time, since numberController reads it to
        // find an earlier failure and the entry numbered last.
        controllers = new ArrayList<Controller*>(accepted->getCount());
        for (uint16_t i = 0; i < accepted->getCount(); ++i, ++number) {
            if (number > ParsedObject::kLastController) {
                cpaccess::deleteController(accepted->get(i));
                continue;
            }
            numberController(accepted->get(i), static_cast<uint8_t>(number));
            controllers->add(accepted->get(i));
        }
        delete accepted;
    }
    CpControllerFactory* factory = CpControllerFactory::getInstance();
    if (factory == nullptr) return nullptr;
    ArrayList<CpController*>* wrappers = new ArrayList<CpController*>(controllers->getCount());
    for (uint16_t i = 0; i < controllers->getCount(); ++i) {
        Controller* c = controllers->get(i);
        // A wrapper deletes its command, so sharing one object among several would delete it more
        // than once. The copy also carries the controller's own number instead of "all".
        CmdObject* copy = cmd->isNewSyntax() ? new CmdObject(*cmd, 0) : static_cast<CmdObject*>(cmd->create());
        copy->setCtrlIndex(cpaccess::ctrlIndex(c));
        CpController* w = factory->create(c, copy);
        if (w == nullptr) {
            // Without a wrapper nobody owns the copy, so it is deleted here; the earlier wrappers
            // take theirs along. The controllers stay in the member list for endRun.
            delete copy;
            deleteWrappers(wrappers, 0);
            delete wrappers;
            return nullptr;
        }
        wrappers->add(w);
    }
    return wrappers;
}

bool CpControllerMgmt::refuseUncertainNumbers(uint8_t index) {
    // Discovery has to run first, because the statuses read next are the ones it left behind.
    loadControllerIds();
    char text[128];
    const int32_t start = cpaccess::libraryStartFailure();
    const int32_t status = cpaccess::controllerListRefusal();
    std::string refusal = "the controller numbers are uncertain: ";
    // A busy start is not refused here: it falls through to startAnsweredBusy in the two getters,
    // which turns it into the busy answer.
    if (start != 0 && start != static_cast<int32_t>(QX_STATUS_BUSY)) {
        // The stderr line appears once in a run, while the refusal below is printed for each
        // command.
        static bool told = false;
        if (!told)
            std::fprintf(stderr,
                         "The RAID controllers' library failed to start with status 0x%X: no controller number is "
                         "certain, and every command fails\n",
                         static_cast<unsigned>(start));
        told = true;
        std::snprintf(text, sizeof(text), "the RAID controllers' library failed to start with status 0x%X",
                      static_cast<unsigned>(start));
        refusal += text;
    } else if (status != 0) {
        std::snprintf(text, sizeof(text), "the RAID controllers' library refused its controller list with status 0x%X",
                      static_cast<unsigned>(status));
        refusal += text;
    } else if (!cpaccess::adapterListRefusal().empty()) {
        // The adapters are numbered after the RAID controllers, yet the run fails as a whole, as a
        // refused RAID list fails it; the platform's reason is the library's.
        refusal += "the adapters' library refused its controller list: " + cpaccess::adapterListRefusal();
    } else {
        return false;
    }
    printDispatchStatus(-1, refusal.c_str(),
                        index == ParsedObject::kAllControllers ? ParsedObject::kNoController : index);
    return true;
}

void CpControllerMgmt::printStatus(int code, const char* text, uint8_t ctrlIndex) {
    CommandStatus status;
    if (ctrlIndex != ParsedObject::kAllControllers) status.controller(ctrlIndex);
    status.result(code != 0);
    // Positive codes are shown unchanged, and negative ones are mirrored above 1000: 5 stays 5, -1
    // becomes 1001 and -9 becomes 1009.
    if (code != 0) status.errorCode(code > 0 ? code : 1000 - code);
    printAnswer(status.description(text).answer());
}

// Takes over the list and the commands in it. New-syntax commands that fail let the following ones
// run, old-syntax failures end the loop, and a busy answer from numbering ends it for both.
int CpControllerMgmt::processCommands(ArrayList<ParsedObject*>* list) {
    if (list == nullptr) return -1;
    setControllerEntries(list->getCount());
    int result = 0;
    ArrayList<CpController*>* pending = nullptr;

    uint16_t ci = 0;
    for (; ci < list->getCount(); ++ci) {
        ParsedObject* parsed = list->get(ci);
        CmdObject* cmd = dynamic_cast<CmdObject*>(parsed);
        if (cmd == nullptr) {
            // Only main-grammar command objects reach the controllers.
            debugLog(2, "CpControllerMgmt::processCommands: command object %u is not a parsed command", ci);
            delete parsed;
            continue;
        }
        uint8_t index = cmd->getCtrlIndex();
        uint16_t verb = cmd->getTokenId();
        bool newSyntax = cmd->isNewSyntax();
        // Version and help ask no controller.
        if (!isControllerFreeVerb(verb, true) && refuseUncertainNumbers(index)) {
            result = -1;
            delete cmd;
            continue;
        }
        // The command object for all controllers stays ours; a single wrapper takes its own.
        CmdObject* ownCmd = nullptr;
        // Stays null when no wrapper could be had. With ctrlBusy clear, the branches below either
        // supply a wrapper or leave this command; with it set, the busy branch leaves the loop
        // before the list is read.
        ArrayList<CpController*>* wrappers = nullptr;

        if (index == ParsedObject::kAllControllers) {
            ownCmd = cmd;
            wrappers = getAllControllers(cmd);
            if (wrappers == nullptr && !ctrlBusy) {
                if (isControllerFreeVerb(verb, true)) {
                    wrappers = new ArrayList<CpController*>(1);
                    wrappers->add(new CpController(nullptr, cmd));
                    // The wrapper now owns cmd, so ownCmd must be cleared or the delete at the end
                    // of the round would free it a second time.
                    ownCmd = nullptr;
                } else if (newSyntax) {
                    printDispatchStatus(-1, "No Controller found", ParsedObject::kAllControllers);
                    result = -1;
                    delete ownCmd;
                    continue;
                } else {
                    result = -1;
                    delete ownCmd;
                    break;
                }
            } else if (wrappers != nullptr) {
                setControllerEntries(wrappers->getCount());
            }
        } else {
            CpController* w = getController(cmd);
            if (w == nullptr && !ctrlBusy) {
                if (newSyntax) {
                    char text[64];
                    std::snprintf(text, sizeof(text), "Controller %d not found", index);
                    printDispatchStatus(-1, text, index);
                    delete cmd;
                    result = -1;
                    continue;
                }
                printDispatchMessage(MSG_CP_CONTROLLER_GET_FAILED);
                delete cmd;
                result = -1;
                break;
            }
            if (w == nullptr) {
                // This is reached only when ctrlBusy is set: getController gave no wrapper and did
                // not take cmd, so it has to be deleted with the busy answer.
                ownCmd = cmd;
            } else {
                wrappers = new ArrayList<CpController*>(1);
                wrappers->add(w);
            }
        }

        // The controllers numbered before one busy when it was numbered answer as usual; under
        // /call one busy answer follows for the rest.
        const bool busyAfterThem = ctrlBusy && wrappers != nullptr && wrappers->getCount() > 0;
        // One entry is added for the closing busy answer: two wrappers make three entries.
        if (busyAfterThem && index == ParsedObject::kAllControllers) setControllerEntries(wrappers->getCount() + 1);
        // Under /call the busy answer names the controller that answered busy.
        const uint8_t busyIndex =
            index == ParsedObject::kAllControllers ? busyNumber : static_cast<uint8_t>(ParsedObject::kNoController);
        if (ctrlBusy && !busyAfterThem) {
            // One answer stands for every controller of the command.
            setControllerEntries(1);
            if (newSyntax)
                printDispatchStatus(-1, cpaccess::kControllerBusyText, busyIndex, true);
            else
                printDispatchText(cpaccess::kControllerBusyText);
            deleteWrappers(wrappers, 0);
            delete wrappers;
            delete ownCmd;
            // The run ends here, through the libraries' exit and the release as every run does.
            result = -1;
            break;
        }

        uint8_t statusIndex = ParsedObject::kNoController;
        int lastResult = 0;
        uint16_t count = wrappers->getCount();
        for (uint16_t wi = 0; wi < count; ++wi) {
            CpController* w = wrappers->get(wi);
            if (w == nullptr) continue;
            Controller* c = w->getController();
            if (c != nullptr) statusIndex = cpaccess::ctrlIndex(c);
            // The processors have to be registered before process runs, because it asks CpFactory
            // for one. The family is chosen anew for each wrapper, as one list can hold
            // controllers of both.
            registerAppVersionProcessor();
            if (c != nullptr && cpaccess::isItFamily(c))
                registerItFamilyProcessors();
            else
                registerRaidFamilyProcessors();

            // Comparing the count of finished answers around the call shows whether the processor
            // already answered for this controller.
            uint32_t answersBefore = getFinishedAnswerCount();
            int r = w->process();
            bool answered = getFinishedAnswerCount() != answersBefore;
            lastResult = r;
            // The number is read now because the command is gone once the wrapper is deleted.
            uint8_t shownIndex = w->getCommand() != nullptr ? w->getCommand()->getCtrlIndex() : index;
            if (r == cpaccess::kControllerBusy || r == -1) {
                const char* text = r == cpaccess::kControllerBusy ? cpaccess::kControllerBusyText
                                                                  : "Incomplete configuration data received";
                delete w;
                if (newSyntax) {
                    // Busy stays the run's result, so that a caller can tell to try again. A
                    // controller that printed its answer gets no second one: that answer carries
                    // the busy text already.
                    result = r;
                    if (!answered) printDispatchStatus(-1, text, shownIndex);
                    continue;
                }
                result = -1;
                printDispatchText(
                    r == cpaccess::kControllerBusy ? "At least one controller is busy, try after sometime " : text);
                // Old syntax stops at the first controller that fails, so the wrappers that have
                // not run are deleted here, along with their commands.
                deleteWrappers(wrappers, wi + 1);
                break;
            }
            // With 5 from one controller and 116 from the next, the run keeps 5; with 116 first
            // and 5 afterwards it also ends with 5, and 116 after successes alone becomes the
            // result.
            if (r != 0) {
                delete w;
                // The run keeps the last failing controller's status; a success that asks for a
                // reboot (116) does not hide an earlier failure.
                if (r != static_cast<int>(VX_STAT_OK_REBOOT_REQUIRED) || result == 0) result = r;
                if (newSyntax) continue;
                deleteWrappers(wrappers, wi + 1);
                break;
            }
            // An unfinished wrapper moves to pending and so outlives the list it came from. It is
            // run again only after the commands have all had their turn.
            if (!w->isDone()) {
                if (pending == nullptr) pending = new ArrayList<CpController*>(4);
                pending->add(w);
            } else {
                delete w;
            }
        }
        std::fputs("\n", stdout);
        if (lastResult == -9) {
            // Several wrappers share one answer, given under number 0. A single wrapper without a
            // controller leaves kNoController in statusIndex, and then nothing is printed here.
            if (count > 1) statusIndex = 0;
            if (statusIndex != ParsedObject::kNoController) printStatus(-1, "Un-supported command", statusIndex);
        }
        // Only the list is freed, as its wrappers are by now deleted or held in pending.
        delete wrappers;
        delete ownCmd;
        if (busyAfterThem && index == ParsedObject::kAllControllers) {
            if (newSyntax)
                printDispatchStatus(-1, cpaccess::kControllerBusyText, busyIndex, true);
            else
                printDispatchText(cpaccess::kControllerBusyText);
            result = -1;
            break;
        }
    }
    // Command objects after one that ended the loop never run.
    for (uint16_t rest = ci + 1; rest < list->getCount(); ++rest) delete list->get(rest);
    delete list;

    // Re-run wrappers whose processor is not done yet.
    while (result == 0 && pending != nullptr && pending->getCount() > 0) {
        // The loop ends after a pass that finds each wrapper done, or as soon as one returns a
        // nonzero result. A wrapper that finishes during a pass is therefore noticed in the next
        // one.
        bool allDone = true;
        for (uint16_t i = 0; i < pending->getCount() && result == 0; ++i) {
            CpController* w = pending->get(i);
            if (w->isDone()) continue;
            allDone = false;
            result = w->process();
        }
        if (allDone) break;
    }
    return endRun(result, pending);
}

int CpControllerMgmt::endRun(int result, ArrayList<CpController*>* pending) {
    int exitStatus = cpaccess::exitLibraries();
    // A failed library exit replaces whatever the commands returned, even an earlier failure.
    if (exitStatus != 0) result = exitStatus;
    // The host is free again: what was printed may now wait for its reader.
    releaseStandardOutput();

    // Wrappers go first because they point to controllers they do not own; then the models, then
    // the controllers, and the identities last. The wrappers left here include those abandoned
    // when a rerun failed.
    deleteWrappers(pending, 0);
    delete pending;
    cpaccess::releaseModels();
    if (controllers != nullptr) {
        for (uint16_t i = 0; i < controllers->getCount(); ++i) cpaccess::deleteController(controllers->get(i));
        delete controllers;
        // Cleared pointers make a later call discover and number again instead of using deleted
        // objects.
        controllers = nullptr;
    }
    if (ids != nullptr) {
        for (uint16_t i = 0; i < ids->getCount(); ++i) cpaccess::deleteId(ids->get(i));
        delete ids;
        ids = nullptr;
    }
    return result;
}
