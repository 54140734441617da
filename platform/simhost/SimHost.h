// The simulated host: controllers and their devices as a JSON state file, fault rules and the packet trace.
#pragma once

#include <cstdint>
#include <string>

#include <nlohmann/json.hpp>

namespace simhost {

using json = nlohmann::json;

// Bounds of a state file; a file beyond them is refused like one that does not parse.
const size_t kMaxStateBytes = 16u << 20;
const size_t kMaxDepth = 64;
const size_t kMaxControllers = 256;

// Seconds a run waits for another to release the state before it gives up (QUARRIX_SIM_LOCK_WAIT).
const unsigned kDefaultLockWaitSeconds = 60;
const unsigned kMaxLockWaitSeconds = 3600;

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
};

// The state file's path: QUARRIX_SIM_STATE, else $XDG_STATE_HOME/ravcli/simhost.json
// (default ~/.local/state/ravcli/simhost.json).
std::string defaultStatePath();

// The built-in host written when the state file is missing.
json defaultHost();

// A number, or a text such as "0x010E8481"; false for anything else.
bool readNumber(const json& v, uint64_t* out);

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

// A fixed-size record as hexadecimal text, and back; fromHex is false unless the text has
// exactly 2 x size hexadecimal digits.
std::string toHex(const void* record, size_t size);
bool fromHex(const std::string& text, void* record, size_t size);

// Checks the document's shape; the fault text, or empty when valid.
std::string validate(const json& state);

class SimHost {
public:
    SimHost() = default;
    ~SimHost();
    SimHost(const SimHost&) = delete;
    SimHost& operator=(const SimHost&) = delete;

    // Takes the exclusive lock and reads the state (creating it when missing). A state that
    // does not parse or is invalid prints one line on standard error and leaves the host
    // without controllers; such a file is never written. False when the lock cannot be taken.
    bool open(const std::string& path);
    // Writes the state back when it changed, then releases the lock.
    void close();
    bool isOpen() const { return lockFd >= 0; }
    bool isBroken() const { return broken; }

    void markChanged() { changed = true; }
    json& state() { return doc; }

    // The controller with the library id, or null.
    json* findController(uint32_t libCtrlId);
    static json* findExpander(json& controller, uint64_t sasAddress);

    // Consumes one call of the first rule that matches (type, cmd, controller, opcode).
    Fault takeFault(uint8_t type, uint8_t cmd, uint32_t ctrlId, bool hasOpcode, uint32_t opcode);

    // Writes the document atomically (temporary file, fsync, rename), through a link to its
    // target, keeping the target's mode. Only while the lock is held.
    bool save();

private:
    // Takes the exclusive lock on <state>.lock; says so after a second of waiting, gives up after
    // the bound.
    bool takeLock();

    std::string path;
    int lockFd = -1;
    json doc;
    bool changed = false;
    bool broken = false;
};

// Appends one line to the file QUARRIX_SIM_TRACE names, when set.
void trace(const std::string& line);

}  // namespace simhost
