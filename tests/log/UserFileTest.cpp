// The reader and the writer of user-named files, and the checks on a library before it is loaded.
#include <gtest/gtest.h>

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <set>
#include <string>
#include <vector>

#include "base/LoadableFile.h"
#include "base/UserFile.h"
#include "tests/output/TempDir.h"

namespace {

// Exercises the userfile functions and openLoadable on a real scratch folder that holds one entry
// of each kind the rules tell apart: regular, empty, link, fifo and folder. SetUp fills the folder
// anew for each test, so a test may change modes, replace contents and add names without regard to
// the others. Calls are judged by the reason they return (0, an errno value or a userfile code)
// and by what is then on disk. Comparing the whole set of names also catches a temporary file left
// beside the target.
class UserFile : public ::testing::Test {
protected:
    void SetUp() override {
        // A fatal assertion in SetUp makes gtest skip the test body, so no test runs on a
        // half-built folder.
        ASSERT_TRUE(scratch.made());
        TempDir::write(file("regular"), "data");
        TempDir::write(file("victim"), "keep");
        TempDir::write(file("empty"), "");
        // The link names "victim" so that a writer following it would change the text "keep",
        // which the tests read back.
        ASSERT_EQ(0, symlink(file("victim").c_str(), file("link").c_str()));
        ASSERT_EQ(0, mkfifo(file("fifo").c_str(), 0600));
        ASSERT_EQ(0, mkdir(file("folder").c_str(), 0700));
    }
    std::string file(const std::string& name) const { return scratch.file(name); }
    // The names in the folder: no temporary file may stay behind.
    std::set<std::string> names() const {
        std::set<std::string> found;
        DIR* d = opendir(scratch.path.c_str());
        // A folder that cannot be opened gives an empty set, because the loop starts with a null
        // entry. readdir also returns "." and "..", which are left out.
        for (dirent* e = d != nullptr ? readdir(d) : nullptr; e != nullptr; e = readdir(d))
            if (std::string(e->d_name) != "." && std::string(e->d_name) != "..") found.insert(e->d_name);
        if (d != nullptr) closedir(d);
        return found;
    }
    // Uses lstat, not stat, so that a link reports its own type; with stat the S_ISLNK check on
    // "link" would see the regular file behind it. A name that does not exist gives 0.
    mode_t modeOf(const std::string& name) const {
        struct stat st;
        return lstat(file(name).c_str(), &st) == 0 ? st.st_mode : 0;
    }
    TempDir scratch{"rav_userfile"};
};

// Asks readAll and checkSource the same question for each row, since the check made beforehand
// must agree with the read itself. The last row passes a limit of 3 for the 4 bytes of "data", so
// it is refused as too large.
TEST_F(UserFile, TheReaderTakesOnlyRegularFilesWithinTheLimit) {
    // A link is judged by what it names.
    ASSERT_EQ(0, symlink(file("fifo").c_str(), file("link to fifo").c_str()));
    ASSERT_EQ(0, symlink(file("folder").c_str(), file("link to folder").c_str()));
    struct Case {
        const char* name;
        long limit;
        int why;
    } cases[] = {
        {"regular", 100, 0},
        {"link", 100, 0},
        {"link to fifo", 100, userfile::kNotRegular},
        {"link to folder", 100, userfile::kNotRegular},
        {"fifo", 100, userfile::kNotRegular},
        {"folder", 100, userfile::kNotRegular},
        {"missing", 100, ENOENT},
        {"empty", 100, userfile::kEmpty},
        {"regular", 3, userfile::kTooLarge},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> bytes;
        EXPECT_EQ(c.why, userfile::readAll(file(c.name), c.limit, &bytes));
        EXPECT_EQ(c.why, userfile::checkSource(file(c.name), c.limit));
        // Both readable rows hold four bytes: "data" directly and "keep" through the link. A
        // refused read must leave the vector empty.
        EXPECT_EQ(c.why == 0 ? 4u : 0u, bytes.size());
    }
    std::vector<uint8_t> none;
    // With the last argument true an empty file is accepted, where the table above expects kEmpty
    // without it.
    EXPECT_EQ(0, userfile::readAll(file("empty"), 100, &none, true));
    EXPECT_EQ(0, userfile::checkSource(file("empty"), 100, true));
}

TEST_F(UserFile, RefusalsNameTheFileAndTheReason) {
    EXPECT_EQ("/x/y is not a regular file", userfile::refusalText("/x/y", userfile::kNotRegular));
    EXPECT_EQ("/x/y is empty", userfile::refusalText("/x/y", userfile::kEmpty));
    EXPECT_EQ("/x/y: Permission denied", userfile::refusalText("/x/y", EACCES));
    // An empty name decides the text before the reason does: kNotRegular is passed, yet the answer
    // speaks of the missing name.
    EXPECT_EQ("no file name was given", userfile::refusalText("", userfile::kNotRegular));
}

TEST_F(UserFile, TheWriterReplacesARegularFileKeepingItsModeAndRefusesAnythingElse) {
    // Mode 0600 differs from the 0644 a new file gets under the common umask 022, so a replacement
    // that lost the old mode would show.
    ASSERT_EQ(0, chmod(file("regular").c_str(), 0600));
    EXPECT_EQ(0, userfile::checkTarget(file("regular")));
    EXPECT_EQ(0, userfile::replace(file("regular"), "new", 3));
    EXPECT_EQ("new", TempDir::read(file("regular")));
    EXPECT_EQ(0600u, modeOf("regular") & 0777);
    EXPECT_EQ(0, userfile::replace(file("fresh"), "x", 1));
    // umask can be read only by setting it, so it is set to 0 and put back at once. With a mask of
    // 022 the new file is expected to have 0666 & ~022 = 0644.
    mode_t mask = umask(0);
    umask(mask);
    EXPECT_EQ(0666u & ~mask, modeOf("fresh") & 0777);

    for (const char* name : {"link", "fifo", "folder"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(userfile::kNotRegular, userfile::checkTarget(file(name)));
        EXPECT_EQ(userfile::kNotRegular, userfile::replace(file(name), "x", 1));
        EXPECT_EQ(userfile::kNotRegular, userfile::create(file(name), "x", 1));
    }
    // The refused names must still be what they were: a rename over them would have turned the
    // link or the fifo into a regular file.
    EXPECT_TRUE(S_ISLNK(modeOf("link")));
    EXPECT_TRUE(S_ISFIFO(modeOf("fifo")));
    EXPECT_EQ("keep", TempDir::read(file("victim")));
    EXPECT_EQ(ENOENT, userfile::checkTarget(file("absent/x")));
    EXPECT_EQ(ENOENT, userfile::replace(file("absent/x"), "x", 1));
    // Only "fresh" has joined the names from SetUp, so neither the refused writes nor the ones
    // into "absent" left a temporary file or made the folder.
    EXPECT_EQ((std::set<std::string>{"empty", "fifo", "folder", "fresh", "link", "regular", "victim"}), names());
}

// Every entry point must answer ENOENT for a path through a missing folder, and the refusal text
// must then name the first missing part. For "absent/deeper/x" that is "absent", not
// "absent/deeper".
TEST_F(UserFile, AMissingFolderIsNamedNearestTheRoot) {
    struct Case {
        const char* name;
        const char* missing;
    } cases[] = {{"absent/x", "absent"}, {"absent/deeper/x", "absent"}, {"folder/absent/x", "folder/absent"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = file(c.name);
        int appendWhy = 0;
        // openAppend reports failure by a null handle and gives the reason through its last
        // argument, unlike the calls below, which return it.
        EXPECT_EQ(nullptr, userfile::openAppend(path, "a", &appendWhy));
        const int whys[] = {userfile::checkTarget(path), userfile::replace(path, "x", 1),
                            userfile::create(path, "x", 1), appendWhy, userfile::checkSource(path, 100)};
        for (int why : whys) EXPECT_EQ(ENOENT, why);
        EXPECT_EQ(path + ": the folder " + file(c.missing) + " does not exist (No such file or directory)",
                  userfile::refusalText(path, ENOENT));
    }
    // A missing file of a folder that exists.
    EXPECT_EQ(file("absent") + " does not exist", userfile::refusalText(file("absent"), ENOENT));
    EXPECT_EQ("", userfile::missingFolderText(file("absent")));
    EXPECT_EQ((std::set<std::string>{"empty", "fifo", "folder", "link", "regular", "victim"}), names());
}

TEST_F(UserFile, CreateMakesANewNameAndReplacesOnlyARegularFile) {
    EXPECT_EQ(0, userfile::create(file("made"), "abc", 3));
    EXPECT_EQ("abc", TempDir::read(file("made")));
    // Mode 0640 is set between the two create calls to show that the second one keeps the mode of
    // the file it replaces.
    ASSERT_EQ(0, chmod(file("made").c_str(), 0640));
    EXPECT_EQ(0, userfile::create(file("made"), "de", 2));
    EXPECT_EQ("de", TempDir::read(file("made")));
    EXPECT_EQ(0640u, modeOf("made") & 0777);
    // A name someone else took first stays theirs (root can hand a file to any uid).
    if (geteuid() == 0) {
        TempDir::write(file("taken"), "theirs");
        // A group of -1 leaves the group as it is; only the owner changes. The file is still
        // regular, so the EEXIST below comes from its owner.
        ASSERT_EQ(0, chown(file("taken").c_str(), 54321, static_cast<gid_t>(-1)));
        EXPECT_EQ(EEXIST, userfile::create(file("taken"), "x", 1));
        EXPECT_EQ("theirs", TempDir::read(file("taken")));
    }
    // A dangling link is no free name either.
    ASSERT_EQ(0, symlink(file("nowhere").c_str(), file("dangling").c_str()));
    EXPECT_EQ(userfile::kNotRegular, userfile::create(file("dangling"), "x", 1));
    // An open that followed the dangling link could have created "nowhere"; its absence shows that
    // the link was not followed.
    EXPECT_EQ(-1, access(file("nowhere").c_str(), F_OK));
}

TEST_F(UserFile, AnOutputLeftUnfinishedLeavesNothingUnderItsName) {
    std::set<std::string> before = names();
    {
        // The inner scope ends without finish, so the destructor has to discard the four bytes
        // already written.
        userfile::Output out;
        ASSERT_EQ(0, out.begin(file("partial")));
        EXPECT_TRUE(out.write("half", 4));
    }
    {
        userfile::Output out;
        ASSERT_EQ(0, out.begin(file("partial.fresh"), true));
        EXPECT_TRUE(out.write("half", 4));
    }
    EXPECT_EQ(before, names());
    userfile::Output out;
    ASSERT_EQ(0, out.begin(file("regular")));
    out.write("one ", 4);
    out.write("two", 3);
    // Until finish is called, readers of the name still see the old text, although both writes
    // have been made.
    EXPECT_EQ("data", TempDir::read(file("regular")));
    EXPECT_EQ(0, out.finish());
    EXPECT_EQ("one two", TempDir::read(file("regular")));
    EXPECT_EQ(before, names());
}

TEST_F(UserFile, AppendingTakesOnlyARegularFile) {
    int why = 0;
    EXPECT_EQ(nullptr, userfile::openAppend(file("link"), "a", &why));
    EXPECT_EQ(userfile::kNotRegular, why);
    EXPECT_EQ(nullptr, userfile::openAppend(file("fifo"), "a+", &why));
    EXPECT_EQ(userfile::kNotRegular, why);
    EXPECT_EQ("keep", TempDir::read(file("victim")));
    // A new file gets what fopen would give it.
    const mode_t mask = umask(027);
    FileHandle* made = userfile::openAppend(file("appended"), "a", &why);
    // The mask belongs to the whole process, so it is restored before the assertion that could end
    // the test early.
    umask(mask);
    ASSERT_NE(nullptr, made);
    EXPECT_EQ(0, userfile::closeAppend(made, file("appended")));
    // 0666 & ~027 = 0640.
    EXPECT_EQ(0640u, modeOf("appended") & 0777);
}

TEST_F(UserFile, ALibraryIsOpenedOnlyWhenNoOtherUserCouldHaveWrittenIt) {
    std::string why;
    int fd = openLoadable(file("regular"), &why);
    EXPECT_EQ("", why);
    ASSERT_GE(fd, 0);
    // The path goes through the open descriptor, so it reaches the very file that was checked,
    // even if the name is later given to another file.
    EXPECT_EQ("/proc/self/fd/" + std::to_string(fd), descriptorPath(fd));
    close(fd);
    ASSERT_EQ(0, chmod(file("regular").c_str(), 0664));
    EXPECT_EQ(-1, openLoadable(file("regular"), &why));
    EXPECT_EQ("writable by group or others", why);
    // Group write is taken away again, so the refusals that follow have their own causes.
    ASSERT_EQ(0, chmod(file("regular").c_str(), 0644));
    EXPECT_EQ(-1, openLoadable(file("link"), &why));
    EXPECT_EQ("a symbolic link", why);
    EXPECT_EQ(-1, openLoadable(file("fifo"), &why));
    EXPECT_EQ("not a regular file", why);
    // Whoever can write to the folder can swap the file in it, so the file's own mode of 0644 is
    // not enough.
    ASSERT_EQ(0, chmod(scratch.path.c_str(), 0777));
    EXPECT_EQ(-1, openLoadable(file("regular"), &why));
    EXPECT_EQ("its folder is writable by group or others", why);
    ASSERT_EQ(0, chmod(scratch.path.c_str(), 0700));
}

}  // namespace
