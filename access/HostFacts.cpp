// Host facts from the simulated host when its library answers them, else from the host itself:
// commands through a pipe (no temporary file), files through the file service.
#include "access/HostFacts.h"

#include <cstdio>
#include <vector>

#include "access/QuarrixMfiDp.h"
#include "base/FileIO.h"
#include "firmware/HostFact.h"

namespace {

class PlatformHostFacts : public HostFacts {
public:
    bool commandOutput(const char* command, size_t max, std::string* out) override {
        int simulated = 0;
        if (ask(command, max, out, &simulated)) return simulated > 0;
        FILE* pipe = popen(command, "r");
        if (pipe == nullptr) return false;
        out->clear();
        char chunk[256];
        size_t n;
        while (out->size() < max && (n = fread(chunk, 1, sizeof(chunk), pipe)) != 0)
            out->append(chunk, n < max - out->size() ? n : max - out->size());
        // Reads to the end so the command is never cut off by a closed pipe.
        while (fread(chunk, 1, sizeof(chunk), pipe) != 0) {}
        pclose(pipe);
        return true;
    }

    bool fileText(const char* path, size_t max, std::string* out) override {
        int simulated = 0;
        if (ask(path, max, out, &simulated)) return simulated > 0;
        FileIO* io = FileIO::getInstance();
        FileHandle* f = io->open(path, "r");
        if (f == nullptr) return false;
        std::vector<char> buffer(max + 1, '\0');
        size_t n = io->read(buffer.data(), 1, max, f);
        io->close(f);
        out->assign(buffer.data(), n);
        return true;
    }

private:
    // True when the simulated host answered; *found is 1 when it knows the key, else -1.
    bool ask(const char* key, size_t max, std::string* out, int* found) {
        QuarrixMfiDp* dp = QuarrixMfiDp::getInstance();
        QxHostFactFn fact =
            dp != nullptr ? reinterpret_cast<QxHostFactFn>(dp->librarySymbol(QX_HOST_FACT_SYMBOL)) : nullptr;
        if (fact == nullptr) return false;
        std::vector<char> buffer(max + 1, '\0');
        int n = fact(key, buffer.data(), static_cast<uint32_t>(buffer.size()));
        *found = n < 0 ? -1 : 1;
        if (n >= 0) out->assign(buffer.data(), static_cast<size_t>(n));
        return true;
    }
};

}  // namespace

HostFacts* HostFacts::getInstance() {
    static PlatformHostFacts facts;
    return &facts;
}
