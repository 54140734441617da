// Replays fuzzer inputs without libFuzzer: each argument is a file, or a folder whose files are
// fed one by one, to the target's entry function.
#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

// Feeds saved inputs to the fuzz target's entry function, outside the fuzzing engine. main turns
// each argument into a list of files, and replayFile reads one file whole into memory and makes
// the call in this same process. A bad path or file does not stop the run; it only turns the exit
// status to 1.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace {

bool replayFile(const std::string& path) {
    FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) {
        std::fprintf(stderr, "%s: cannot open\n", path.c_str());
        return false;
    }
    std::vector<uint8_t> bytes;
    uint8_t buffer[65536];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof(buffer), file)) != 0) bytes.insert(bytes.end(), buffer, buffer + n);
    // fread returns 0 both at the end and on an error, so only ferror tells a whole input from a
    // cut one.
    bool ok = !std::ferror(file);
    std::fclose(file);
    if (!ok) {
        std::fprintf(stderr, "%s: read failed\n", path.c_str());
        return false;
    }
    // The name goes out before the call, so if the target aborts, the last name printed is the
    // input that did it.
    std::fprintf(stderr, "%s\n", path.c_str());
    LLVMFuzzerTestOneInput(bytes.data(), bytes.size());
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    size_t replayed = 0;
    bool ok = true;
    for (int i = 1; i < argc; ++i) {
        std::string path = argv[i];
        struct stat st;
        if (stat(path.c_str(), &st) != 0) {
            std::fprintf(stderr, "%s: not found\n", path.c_str());
            ok = false;
            continue;
        }
        std::vector<std::string> files;
        if (S_ISDIR(st.st_mode)) {
            DIR* dir = opendir(path.c_str());
            if (dir == nullptr) {
                ok = false;
                continue;
            }
            while (dirent* entry = readdir(dir)) {
                std::string name = entry->d_name;
                if (name[0] != '.') files.push_back(path + "/" + name);
            }
            closedir(dir);
            std::sort(files.begin(), files.end());
        } else {
            files.push_back(path);
        }
        for (const std::string& file : files) {
            if (!replayFile(file)) ok = false;
            ++replayed;
        }
    }
    std::fprintf(stderr, "%zu inputs replayed\n", replayed);
    // A run that reached no file at all, such as an empty folder, fails too.
    return ok && replayed != 0 ? 0 : 1;
}
