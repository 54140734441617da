// Loads many variants of one state file through the simulated hosts' own loaders, in one process.
// Usage: state_probe <host|driver> <state file> <scratch folder>
// Each line of standard input is a case, "<JSON pointer>\t<JSON value>": the state with that value
// put at the pointer (a member or list item the state does not hold is added there) is written to
// a file of the folder and loaded as a run loads it (the RAID host's SimHost; the driver's own
// state, through a request of the driver), then let go. Each case answers one line of JSON:
// {"said": what the load said on standard error, "kept": whether the file still holds what was
// written}.
// Usage: state_probe shape <host|driver>
// Lists every member the host's loader reads by its shape, one line of JSON each: {"path": its
// steps from the top (a member's name; [] an item of a list; {} a member of a map), "forms": what
// it may hold, each {"form": "number", "max": 255} and the like, "names" for a set of names}.
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/iocsim/Driver.h"
#include "platform/simcore/StateShape.h"
#include "platform/simhost/SimHost.h"

namespace {

using json = nlohmann::json;

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// What the call wrote to standard error.
template <typename Call>
std::string said(const std::string& folder, Call call) {
    const std::string capture = folder + "/said.txt";
    std::fflush(stderr);
    const int saved = dup(2);
    const int fd = ::open(capture.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (saved < 0 || fd < 0) std::abort();
    dup2(fd, 2);
    ::close(fd);
    call();
    std::fflush(stderr);
    dup2(saved, 2);
    ::close(saved);
    return readFile(capture);
}

void load(bool host, const std::string& path) {
    if (host) {
        simhost::SimHost sim;
        // As a run that reads every controller's event log.
        if (sim.open(path) && !sim.isBroken()) sim.readEventLogs();
        sim.close();
        return;
    }
    setenv("QXDRV_SIM_STATE", path.c_str(), 1);
    iocsim::Driver& driver = iocsim::Driver::instance();
    driver.exists("/etc/vmware");
    driver.flush();
}

using simcore::Form;
using simcore::Shape;

const char* formName(Form form) {
    switch (form) {
        case Form::Number:
            return "number";
        case Form::Digits:
            return "digits";
        case Form::Among:
            return "among";
        case Form::Signed:
            return "signed";
        case Form::Text:
            return "text";
        case Form::Hex:
            return "hex";
        case Form::Name:
            return "name";
        case Form::Boolean:
            return "boolean";
        case Form::Null:
            return "null";
        case Form::Object:
            return "object";
        case Form::Map:
            return "map";
        case Form::List:
            return "list";
        case Form::Either:
            return "either";
        case Form::Any:
            break;
    }
    return "any";
}

// The forms of every path below `steps`, each path in the order first met.
struct Listing {
    std::vector<json> paths;
    std::map<std::string, json> forms;

    void add(const json& steps, json form) {
        auto found = forms.find(steps.dump());
        if (found == forms.end()) {
            paths.push_back(steps);
            found = forms.emplace(steps.dump(), json::array()).first;
        }
        found->second.push_back(std::move(form));
    }

    void walk(const Shape& s, const json& steps) {
        if (s.form == Form::Either) {
            walk(*s.item, steps);
            walk(*s.other, steps);
            return;
        }
        json form = {{"form", formName(s.form)}};
        if ((s.form == Form::Number || s.form == Form::Digits || s.form == Form::List) && s.max != simcore::kAnyValue)
            form["max"] = s.max;
        if (s.form == Form::Name)
            for (size_t i = 0; i < s.count; ++i) form["names"].push_back(s.names[i]);
        if (s.form == Form::Hex) {
            if (s.count != 0) {
                form["digits"].push_back(s.count);
                if (s.max != s.count) form["digits"].push_back(s.max);
            } else if (s.max != simcore::kAnyValue)
                form["max"] = s.max;
        }
        if (s.form == Form::Among)
            for (size_t i = 0; i < s.count; ++i) form["values"].push_back(s.values[i]);
        if (!steps.empty()) add(steps, std::move(form));
        json below = steps;
        below.push_back(nullptr);
        switch (s.form) {
            case Form::Object:
                for (size_t i = 0; i < s.count; ++i) {
                    below.back() = s.members[i].name;
                    walk(*s.members[i].shape, below);
                }
                break;
            case Form::Map:
                below.back() = json::object();
                walk(*s.item, below);
                break;
            case Form::List:
                below.back() = json::array();
                walk(*s.item, below);
                break;
            default:
                break;
        }
    }
};

int listShape(bool host) {
    Listing listing;
    listing.walk(host ? simhost::stateShape() : iocsim::driverHostShape(), json::array());
    for (const json& steps : listing.paths)
        std::cout << json{{"path", steps}, {"forms", listing.forms[steps.dump()]}}.dump() << "\n";
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::string(argv[1]) == "shape") return listShape(std::string(argv[2]) == "host");
    if (argc != 4) {
        std::fprintf(stderr,
                     "usage: state_probe <host|driver> <state file> <scratch folder>\n"
                     "       state_probe shape <host|driver>\n");
        return 2;
    }
    const bool host = std::string(argv[1]) == "host";
    json state = json::parse(readFile(argv[2]));
    const std::string folder = argv[3];
    std::string line;
    for (unsigned n = 0; std::getline(std::cin, line); ++n) {
        const size_t tab = line.find('\t');
        if (tab == std::string::npos) return 2;
        // The value in its place for this case's text, then the state as it was: a place the
        // state did not hold is taken away again.
        const json::json_pointer at(line.substr(0, tab));
        const bool held = state.contains(at);
        json& place = state[at];
        json was = std::move(place);
        place = json::parse(line.substr(tab + 1));
        const std::string text = state.dump(1);
        if (held) {
            place = std::move(was);
        } else {
            json& parent = state[at.parent_pointer()];
            if (parent.is_array())
                parent.erase(parent.size() - 1);
            else
                parent.erase(at.back());
        }
        // A file of its own for each case: none is taken for the one loaded before.
        const std::string path = folder + "/state" + std::to_string(n) + ".json";
        std::ofstream(path, std::ios::binary) << text;
        const std::string err = said(folder, [&] { load(host, path); });
        std::cout << json{{"said", err}, {"kept", readFile(path) == text}}.dump() << std::endl;
        unlink(path.c_str());
        unlink((path + ".lock").c_str());
    }
    return 0;
}
