// The busy answers of the command running.
#include "access/BusyWatch.h"

#include <algorithm>
#include <iterator>
#include <utility>
#include <vector>

#include "log/DebugLog.h"

namespace {

struct Watch {
    bool running = false;
    bool met = false;
    // The command turned to an object of its walk.
    bool walking = false;
    // Busy before the first object, and for the object at hand.
    bool beforeObjects = false;
    bool forObject = false;
    // A change went out: for the command, and for the object at hand.
    bool changed = false;
    bool changedObject = false;
    // The reads given up busy.
    std::vector<BusyWatch::Read> givenUp;
    // The reads failed since the last change, with their statuses.
    std::vector<std::pair<BusyWatch::Read, int32_t>> failed;
};

bool sameRead(const BusyWatch::Read& a, const BusyWatch::Read& b) {
    return std::equal(std::begin(a.words), std::end(a.words), std::begin(b.words));
}

Watch watch;

}  // namespace

void BusyWatch::start() {
    watch = Watch();
    watch.running = true;
}

void BusyWatch::stop() { watch = Watch(); }

bool BusyWatch::running() { return watch.running; }

void BusyWatch::note() {
    if (!watch.running) return;
    // After a change the answer is the change's own.
    if (changeSent()) {
        debugLog(1, "BusyWatch: the controller stayed busy after a change; the change answers");
        return;
    }
    if (!watch.met) debugLog(1, "BusyWatch: the controller stayed busy; the command answers busy");
    watch.met = true;
    if (watch.walking)
        watch.forObject = true;
    else
        watch.beforeObjects = true;
}

bool BusyWatch::met() { return watch.running && watch.met; }

void BusyWatch::nextObject() {
    watch.walking = true;
    watch.forObject = false;
    watch.changedObject = false;
}

void BusyWatch::noteChange() {
    if (!watch.running) return;
    if (!changeSent()) debugLog(2, "BusyWatch: a change went out; a busy answer after it is the command's own");
    watch.changed = true;
    if (watch.walking) watch.changedObject = true;
    // What the controller holds may have changed: a read that failed may answer now.
    watch.failed.clear();
}

bool BusyWatch::answeredByChange() { return watch.running && !watch.walking && watch.changed; }

bool BusyWatch::changeSent() { return watch.running && (watch.walking ? watch.changedObject : watch.changed); }

bool BusyWatch::barsChanges() { return watch.running && (watch.beforeObjects || watch.forObject); }

BusyWatch::Mark BusyWatch::mark() { return Mark{watch.met, watch.beforeObjects, watch.forObject}; }

void BusyWatch::rewind(const Mark& to) {
    if (!watch.running ||
        (watch.met == to.met && watch.beforeObjects == to.beforeObjects && watch.forObject == to.forObject))
        return;
    debugLog(1, "BusyWatch: a busy read its reader does without leaves the answer as it was");
    watch.met = to.met;
    watch.beforeObjects = to.beforeObjects;
    watch.forObject = to.forObject;
}

void BusyWatch::gaveUpBusy(const Read& read) {
    if (watch.running && !givenUpBusy(read)) watch.givenUp.push_back(read);
}

bool BusyWatch::givenUpBusy(const Read& read) {
    return watch.running &&
           std::any_of(watch.givenUp.begin(), watch.givenUp.end(), [&](const Read& r) { return sameRead(r, read); });
}

void BusyWatch::failed(const Read& read, int32_t status) {
    if (watch.running && failedWith(read) == 0) watch.failed.emplace_back(read, status);
}

int32_t BusyWatch::failedWith(const Read& read) {
    if (!watch.running) return 0;
    const auto it = std::find_if(watch.failed.begin(), watch.failed.end(),
                                 [&](const std::pair<Read, int32_t>& f) { return sameRead(f.first, read); });
    return it != watch.failed.end() ? it->second : 0;
}
