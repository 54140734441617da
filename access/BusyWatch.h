// Whether the command running met a busy controller. The data providers note every packet they
// give back busy (a read after its one more ask, a reply that did not fill its record), so that
// the command layer answers busy for a command that met one, whatever its processor made of the
// status. While a command runs (the controllers are numbered), every read that answers busy is
// asked once more, and a controller that stayed busy is sent no change for the object it was
// busy for: nothing at all when it was busy before the command turned to its first object. The
// providers also note each change they send: once one went out (for the object at hand), a busy
// answer is the command's own to make, and no longer makes the answer busy. A read the controller
// stayed busy for is not asked again while the command runs: it answers busy at once; nor is a
// list read that failed until a change goes out: it answers its status at once.
#pragma once

#include <cstdint>

class BusyWatch {
public:
    // A command starts on a controller: nothing met yet.
    static void start();
    static void stop();
    static bool running();
    // A provider gives a busy answer back.
    static void note();
    // The running command met a busy answer.
    static bool met();
    // A command over several objects (VDs, drives) turns to its next one.
    static void nextObject();
    // A change is not to be sent: the controller stayed busy for this object or before the first.
    static bool barsChanges();
    // What the command met so far: a reader that does without a read it found busy goes back to
    // it, so that the busy answer it forgave leaves the command's answer as it was.
    struct Mark {
        bool met;
        bool beforeObjects;
        bool forObject;
    };
    static Mark mark();
    static void rewind(const Mark& to);
    // A provider sent a change.
    static void noteChange();
    // A change went out for the command (for the object at hand, once the command walks objects).
    static bool changeSent();
    // A change went out and the command walks no objects: its answer is that change's own.
    static bool answeredByChange();
    // A read as the controller is asked it: the controller, the command, its parameter words and
    // a digest of what it sends beside them.
    struct Read {
        uint32_t words[6];
    };
    // The controller stayed busy for the read; whether it did so before in the command running.
    static void gaveUpBusy(const Read& read);
    static bool givenUpBusy(const Read& read);
    // The read failed with a status; the status it failed with since the last change, 0 for none.
    static void failed(const Read& read, int32_t status);
    static int32_t failedWith(const Read& read);
};
