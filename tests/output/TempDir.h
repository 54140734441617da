// A scratch directory for tests that write files, removed afterwards.
#pragma once

#include <unistd.h>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

class TempDir {
public:
    explicit TempDir(const char* prefix = "rav_output") {
        std::string pattern = std::string("/tmp/") + prefix + "_XXXXXX";
        std::vector<char> name(pattern.begin(), pattern.end());
        name.push_back('\0');
        // Without a directory of its own the path stays empty and nothing is removed.
        if (mkdtemp(name.data()) != nullptr) path = name.data();
    }
    ~TempDir() {
        if (path.empty()) return;
        std::string cmd = "rm -rf '" + path + "'";
        if (system(cmd.c_str()) != 0) {}
    }
    bool made() const { return !path.empty(); }
    std::string file(const std::string& name) const { return path + "/" + name; }
    static std::string read(const std::string& p) {
        std::ifstream in(p, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    static void write(const std::string& p, const std::string& text) {
        std::ofstream out(p, std::ios::binary | std::ios::trunc);
        out << text;
    }
    std::string path;
};
