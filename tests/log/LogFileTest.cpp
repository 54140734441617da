// The rotation lock beside a log: taken within its wait, or given up for the run and said once.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <string>

#include "base/LogFile.h"
#include "tests/output/TempDir.h"

namespace {

// The monotonic clock is immune to changes of the system time. The nanosecond part may be negative
// and still adds up: from 1.9 s to 2.1 s gives 1 - 0.8 = 0.2.
double secondsSince(const struct timespec& start) {
    struct timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return (now.tv_sec - start.tv_sec) + (now.tv_nsec - start.tv_nsec) / 1e9;
}

// Two takes of the lock beside log, each with waitMs: what they answered, what they said and how long
// each took.
struct Takes {
    bool first, second;
    std::string said;
    double firstSeconds, secondSeconds;
};

// One capture of stderr spans both takes, so a message repeated by the second would show up in
// said.
Takes takeTwice(const std::string& log, int waitMs) {
    Takes t;
    testing::internal::CaptureStderr();
    struct timespec start;
    clock_gettime(CLOCK_MONOTONIC, &start);
    {
        // The inner block destroys the first lock before the second take starts, so the two never
        // compete with each other.
        logfile::RotationLock lock;
        t.first = lock.take(log.c_str(), waitMs);
    }
    t.firstSeconds = secondsSince(start);
    clock_gettime(CLOCK_MONOTONIC, &start);
    {
        logfile::RotationLock lock;
        t.second = lock.take(log.c_str(), waitMs);
    }
    t.secondSeconds = secondsSince(start);
    t.said = testing::internal::GetCapturedStderr();
    return t;
}

TEST(RotationLock, AFreeLockIsCreatedPrivateAndTakenAgainAndAgain) {
    TempDir dir("rav_rotlock");
    const std::string log = dir.file("ravcli.log");
    Takes t = takeTwice(log, 100);
    EXPECT_TRUE(t.first);
    EXPECT_TRUE(t.second);
    EXPECT_EQ("", t.said);
    struct stat st;
    // The lock file is still there after both locks are gone.
    ASSERT_EQ(0, lstat((log + ".lock").c_str(), &st));
    EXPECT_EQ(0600u, st.st_mode & 0777);
}

TEST(RotationLock, ALockHeldElsewhereIsGivenUpAfterTheWaitSaidOnceAndNotWaitedForAgain) {
    TempDir dir("rav_rotlock");
    const std::string log = dir.file("ravcli.log");
    // Another open of the lock file holds it, as another run would.
    int holder = open((log + ".lock").c_str(), O_RDONLY | O_CREAT, 0600);
    ASSERT_GE(holder, 0);
    // flock belongs to the open file description, so this separate open conflicts with the take
    // even within one process.
    ASSERT_EQ(0, flock(holder, LOCK_EX));
    Takes t = takeTwice(log, 300);
    EXPECT_FALSE(t.first);
    // The lower bound shows that the whole 300 ms was waited; the upper one leaves room for a slow
    // machine.
    EXPECT_GE(t.firstSeconds, 0.3);
    EXPECT_LT(t.firstSeconds, 2.0);
    EXPECT_EQ(log + ": not rotated: another run holds " + log + ".lock\n", t.said);
    // Given up for the run: the next rotation does without it at once, also once it is free.
    EXPECT_FALSE(t.second);
    EXPECT_LT(t.secondSeconds, 0.1);
    // Closing the only descriptor frees the flock, so the refusal below comes from having given up
    // and not from the holder.
    close(holder);
    logfile::RotationLock lock;
    EXPECT_FALSE(lock.take(log.c_str(), 300));
}

TEST(RotationLock, ALockFileThatIsNotTheRunsOwnOrThatOthersMayOpenIsRefusedAtOnceAndSaidOnce) {
    // Each plant departs from an acceptable lock file (regular, mode 0600, one link, own user) in
    // one respect, so the message can name only that one.
    struct Row {
        const char* plant;
        const char* said;  // after "<lock> "
    } rows[] = {
        {"mode 0644", "may be opened by group or others"}, {"mode 0660", "may be opened by group or others"},
        {"mode 0602", "may be opened by group or others"}, {"fifo", "is not a regular file"},
        {"symbolic link", "is not a regular file"},        {"second link", "has more than one link"},
        {"other user", "is owned by another user"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.plant);
        const std::string plant = row.plant;
        // Giving a file to another user needs root, so other users skip this row.
        if (plant == "other user" && geteuid() != 0) continue;
        TempDir dir("rav_rotlock");
        const std::string log = dir.file("ravcli.log"), name = log + ".lock";
        if (plant == "fifo") {
            ASSERT_EQ(0, mkfifo(name.c_str(), 0600));
        } else if (plant == "symbolic link") {
            TempDir::write(dir.file("elsewhere"), "");
            // The link's target would itself be acceptable, which leaves the link as the only
            // ground for refusal.
            ASSERT_EQ(0, chmod(dir.file("elsewhere").c_str(), 0600));
            ASSERT_EQ(0, symlink("elsewhere", name.c_str()));
        } else {
            TempDir::write(name, "");
            // "mode 0644" is cut to "0644" and read as octal; the other plants get 0600. The chmod
            // then sets the mode regardless of the umask.
            unsigned mode = plant.compare(0, 5, "mode ") == 0 ? std::stoul(plant.substr(5), nullptr, 8) : 0600;
            ASSERT_EQ(0, chmod(name.c_str(), mode));
            if (plant == "second link") {
                ASSERT_EQ(0, link(name.c_str(), dir.file("twin").c_str()));
            }
            if (plant == "other user") {
                const struct passwd* nobody = getpwnam("nobody");
                ASSERT_NE(nullptr, nobody);
                ASSERT_EQ(0, chown(name.c_str(), nobody->pw_uid, nobody->pw_gid));
            }
        }
        struct stat before;
        // lstat looks at a symbolic link itself, not at its target.
        ASSERT_EQ(0, lstat(name.c_str(), &before));
        Takes t = takeTwice(log, 2000);
        EXPECT_FALSE(t.first);
        EXPECT_FALSE(t.second);
        // Both takes together stay under one second although each may wait two, so a refusal does
        // not use the wait.
        EXPECT_LT(t.firstSeconds + t.secondSeconds, 1.0);
        // Each row expects its own message, so giving up one row's log must not silence the next.
        EXPECT_EQ(log + ": not rotated: " + name + " " + row.said + "\n", t.said);
        struct stat after;
        ASSERT_EQ(0, lstat(name.c_str(), &after));
        // A refused file is left as found: a take that tightened 0644 to 0600 would fail here.
        EXPECT_EQ(before.st_mode, after.st_mode);
        EXPECT_EQ(before.st_uid, after.st_uid);
    }
}

}  // namespace
