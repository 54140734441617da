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
    // The drive with the device id on the controller, or null.
    static json* findDrive(json& controller, uint32_t deviceId);
    static json* findVirtualDrive(json& controller, uint32_t targetId);
    static json* findExpander(json& controller, uint64_t sasAddress);

    // Consumes one call of the first rule that matches (type, cmd, controller, opcode).
    Fault takeFault(uint8_t type, uint8_t cmd, uint32_t ctrlId, bool hasOpcode, uint32_t opcode);

    // Writes the document atomically (temporary file, fsync, rename).
    bool save();

private:
    std::string path;
    int lockFd = -1;
    json doc;
    bool changed = false;
    bool broken = false;
};

// Appends one line to the file QUARRIX_SIM_TRACE names, when set.
void trace(const std::string& line);

}  // namespace simhost
