// The simulated host: controllers and their devices as a JSON state file, fault rules and the packet trace.
#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/simcore/StateFile.h"
#include "platform/simcore/StateShape.h"

namespace simhost {

using json = nlohmann::json;
using simcore::fromHex;
using simcore::getBytes;
using simcore::kMaxDepth;
using simcore::kMaxStateBytes;
using simcore::putBytes;
using simcore::readNumber;
using simcore::toHex;

const size_t kMaxControllers = 256;

// Seconds a run waits for another to release the state before it gives up (QUARRIX_SIM_LOCK_WAIT).
using simcore::kDefaultLockWaitSeconds;
using simcore::kMaxLockWaitSeconds;

// What a matching fault rule asks for.
struct Fault {
    bool matched = false;
    bool hasStatus = false;
    uint32_t status = 0;
    bool hasOverLength = false;
    uint32_t overLength = 0;  // added to the length the reply reports
    bool hasShortReply = false;
    uint32_t shortReply = 0;  // bytes the reply really writes
    bool hasListCount = false;
    uint32_t listCount = 0;  // controller count the list reports
    // A drive of the packet's controller fails, goes offline or is pulled before the packet is
    // carried out ("failed", "offline" or "missing").
    std::string driveState;
    uint32_t drive = 0;
};

// The state file's path: QUARRIX_SIM_STATE, else $XDG_STATE_HOME/ravcli/simhost.json
// (default ~/.local/state/ravcli/simhost.json).
std::string defaultStatePath();

// The built-in host written when the state file is missing.
json defaultHost();

// The drive states a state file names, with their firmware codes.
struct DriveStateName {
    const char* name;
    uint16_t code;
};
extern const DriveStateName driveStateNames[];
extern const uint32_t driveStateNameCount;
// The code of a state name; false for an unknown name.
bool driveStateCode(const std::string& name, uint16_t* code);
const char* driveStateName(uint16_t code);

// The shapes the driver host's records share (HostShape.cpp): an enclosure's SES element types,
// and the sector image an OS device or an LD starts with.
extern const simcore::Shape kSesTypes;
extern const simcore::Shape kImage;

// Checks the document: every member of its shape, then what its members name; the fault text,
// or empty when valid.
std::string validate(const json& state);
// The shape validate holds the document to.
const simcore::Shape& stateShape();
// Checks one controller of the document, named `where` in the fault text.
std::string validateController(const json& controller, const std::string& where);
// Checks a controller's event log ("events"), named `where` in the fault text.
std::string validateEvents(const json& events, const std::string& where);

class SimHost {
public:
    SimHost();
    ~SimHost();
    SimHost(const SimHost&) = delete;
    SimHost& operator=(const SimHost&) = delete;

    // Takes the exclusive lock and reads the file (creating it when missing); the state is parsed
    // at its first use. A state that does not parse or is invalid prints one line on standard
    // error and leaves the host without controllers; such a file is never written. False when the
    // lock cannot be taken. The host clock of the run is read then.
    bool open(const std::string& path);
    // Writes the state back when it changed, then releases the lock.
    void close();
    bool isOpen() const { return file.isOpen(); }
    bool isBroken() {
        load();
        return file.isBroken();
    }

    void markChanged() {
        file.markChanged();
        ++changes;
    }
    // How many changes were marked: a packet whose handlers marked one keeps it only once written.
    uint64_t changeCount() const { return changes; }
    // A change that is time moving on (an operation's progress, a schedule's pass) or held only in
    // a controller's memory (an open flash transaction): written with the next change, or at the
    // end of the run; a packet that only makes such a change answers as it does.
    void markMoved() { file.markChanged(); }
    json& state() {
        load();
        return file.state();
    }
    // Whether the state has not been parsed yet.
    bool isPending() const { return !loaded; }
    // The controllers' event logs are read where a packet uses them (eventLog): a log that does
    // not read refuses the state then, and the host holds no controller once the packet that read
    // it has its answer (dropRefused). readEventLogs reads them all, as a run reading every log.
    bool readEventLogs() { return state().is_object() && file.readAllDeferred(); }
    bool readEvents(json& events) { return file.readDeferred(events); }
    bool refusedInRun() const { return file.refusedInRun(); }
    void dropRefused() { file.dropRefused(); }
    // Whether the state read may hold what the start of a run acts on: fault rules, a simulated
    // clock, or a member of `more`; true once it is parsed.
    bool mayActAtStart(std::vector<simcore::MemberName> more) const;

    // The controller with the library id, or null.
    json* findController(uint32_t libCtrlId);
    static json* findExpander(json& controller, uint64_t sasAddress);

    // Consumes one call of the first rule that matches (type, cmd, controller, opcode, and the
    // first CDB byte of a SCSI request; -1 for other packets).
    Fault takeFault(uint8_t type, uint8_t cmd, uint32_t ctrlId, bool hasOpcode, uint32_t opcode, int scsiOpcode = -1);

    // Writes the document atomically (temporary file, fsync, rename), through a link to its
    // target, keeping the target's mode. Only while the lock is held; false, with a line on
    // standard error, when it was not written.
    bool save() { return file.save(); }
    // Writes the state when it holds a change not written yet; false when it could not be.
    bool saveChanges() { return file.saveChanges(); }
    // Puts the controller back as the file holds it; false when the file holds no such controller.
    bool revertController(json& controller) const;

    // The simulated host clock, in Unix seconds: the real clock read when the state was opened,
    // or what the state's "simClock" makes of it (a scale, or steps).
    uint64_t now() {
        load();
        return clockNow;
    }
    // A progress read found an operation running: with a step, the clock moves on by it once the
    // read has answered (takeClockStep).
    void noteRunningOperation() { stepPending = true; }
    // Moves the clock on by the step a read asked for; false when there is none.
    bool takeClockStep();

private:
    // Parses the state read and starts its clock, once.
    void load();
    void startClock();

    simcore::StateFile file;
    bool loaded = true;
    uint64_t openedAtMs = 0;  // the real clock when the state was opened
    uint64_t clockNow = 0;
    bool stepPending = false;
    uint64_t changes = 0;
};

// The clock of the run of the host that is open, or the real clock when none is.
uint64_t sessionNow();

// A controller's event log, read at its first use in the run: the list of its "events", or an
// empty one when it has none or refuses the state (SimHost::refusedInRun). The second makes the
// member a list where it is none, for the events the firmware appends.
const json& eventLog(json& controller);
json& eventLogToAppend(json& controller);

// While one lives, sessionNow() answers `at` (Unix seconds): what the firmware did between runs
// (an operation's end, a schedule's start) happens at its own moment.
class ActingAt {
public:
    explicit ActingAt(uint64_t at);
    ~ActingAt();
    ActingAt(const ActingAt&) = delete;
    ActingAt& operator=(const ActingAt&) = delete;

private:
    const uint64_t* outer;
    uint64_t moment;
};

// Appends one line to the file QUARRIX_SIM_TRACE names, when set.
void trace(const std::string& line);
// Whether QUARRIX_SIM_TRACE names a file.
bool tracing();

}  // namespace simhost
