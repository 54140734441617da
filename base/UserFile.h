// Files read or written on a user's say-so: the one reader and the one writer of every command.
// No open waits (a FIFO never blocks) and only regular files are taken: a reader looks at the name
// without opening it and opens for reading only the regular file it looked at (a device is never
// opened, whatever takes the name meanwhile), following a link to a regular file; a writer
// refuses a link as the final name; a file is replaced whole or not at all. A file created is
// given 0666 less the umask, as fopen gives it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "base/FileHandle.h"

namespace userfile {

// Why a file was refused: 0 when it was not, an errno value, or one of these.
const int kNotRegular = -1;  // a link, FIFO, device or folder
const int kTooLarge = -2;
const int kEmpty = -3;
const int kNotOwned = -4;      // a log another user owns
const int kLinked = -5;        // a log with a second hard link
const int kOpenToOthers = -6;  // a lock file that group or others may open

// "<file> is not a regular file", "<file> does not exist", "<file> is empty", "<file> is too large",
// "<file> is owned by another user", "<file> has more than one link", "<file> may be opened by group
// or others", or "<file>: <system text>"; a missing file whose folder is missing too is
// "<file>: <missingFolderText>".
std::string refusalText(const std::string& path, int why);
// The reason alone: "not a regular file", "owned by another user", ... or the system text.
std::string reasonText(int why);
// "the folder <folder> does not exist (<system text>)" with the missing folder of the path nearest
// the root; empty when the path's own folder exists.
std::string missingFolderText(const std::string& path);
// The refusal text as one line on standard error.
void noteRefusal(const std::string& path, int why);

// Opens a regular file of at most maxSize bytes for reading (read and seek through FileIO), also
// through a link that names one; null with the reason in *why. *size, when given, receives the
// file's length.
FileHandle* openRead(const std::string& path, long maxSize, int* why, long* size = nullptr);

// The whole file into out; an empty file is refused with kEmpty unless emptyAllowed.
// 0, or the reason (out is then empty).
int readAll(const std::string& path, long maxSize, std::vector<uint8_t>* out, bool emptyAllowed = false);

// 0 when readAll would take the file; else the reason. Commands ask before they send anything to
// a controller.
int checkSource(const std::string& path, long maxSize, bool emptyAllowed = false);

// 0 when path can be written: a regular file, or absent from an existing folder; else the reason.
// Commands ask before they read anything from a controller.
int checkTarget(const std::string& path);

// A file written piece by piece that appears under its name only when finished: a temporary file
// beside the target renamed over it, or (fresh) the name created new with O_EXCL and no link
// followed (taken by another user: refused). Until finish succeeds nothing is left under the name;
// an existing target keeps its owner and mode, a target that is not a regular file is refused.
class Output {
public:
    Output() {}
    ~Output();
    Output(const Output&) = delete;
    Output& operator=(const Output&) = delete;

    // 0, or the reason the target is refused.
    int begin(const std::string& path, bool fresh = false);
    // false when the bytes could not all be written (finish then fails).
    bool write(const void* data, size_t size);
    // 0, or the reason; the file is complete under its name only on 0.
    int finish();

private:
    void discard();

    std::string target, temporary;
    int fd = -1;
    unsigned mode = 0;
    int owner = -1, group = -1;  // of a target replaced; -1 for a new file
    int failure = 0;
};

// Writes the bytes to a temporary file beside the target and renames it over the target, which
// keeps its mode (a new file gets the mode fopen would give). A target that exists and is not a
// regular file is refused; a short write leaves the target as it was. 0, or the reason.
int replace(const std::string& path, const void* data, size_t size);

// Creates the file new (O_EXCL, no link followed); an existing regular file of root or the
// effective user is replaced as replace does, anything else at the path is refused. For names the
// program makes up itself.
int create(const std::string& path, const void* data, size_t size);

// Opens for appending ("a" or "a+") a regular file, or creates one (0666 less the umask); null with
// the reason in *why. With ownedOnly (a log copy) only a file of the effective user with a single
// link is taken. The names it creates are remembered for the run.
FileHandle* openAppend(const std::string& path, const char* mode, int* why, bool ownedOnly = false);

// Closes a file opened by openAppend: 0, or the reason a write, the flush or the close failed. A
// file that an open of this run created and that holds nothing after a failure is removed.
int closeAppend(FileHandle* file, const std::string& path);

// Removes the file when an openAppend of this run created it and it holds nothing.
void removeIfCreatedEmpty(const std::string& path);

// A file appended to by a command; closed (unchecked) when it goes out of scope.
class Appended {
public:
    Appended() {}
    ~Appended();
    Appended(const Appended&) = delete;
    Appended& operator=(const Appended&) = delete;

    // 0, or the reason the file is refused.
    int open(const std::string& path, const char* mode = "a+");
    FileHandle* handle() const { return file; }
    const std::string& name() const { return path; }
    // As closeAppend; 0 when nothing is open.
    int close();

private:
    std::string path;
    FileHandle* file = nullptr;
};

}  // namespace userfile
