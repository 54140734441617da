// Library files the program loads and runs: only one that no other user could have written.
#pragma once

#include <string>

// Opens path for loading without following a link. The file must be a regular file owned by
// root or the effective user, not writable by group or others, in a folder owned by root or the
// effective user and not writable by group or others. The descriptor (to be loaded through
// descriptorPath, so the file cannot be swapped after the check), or -1 with the reason.
int openLoadable(const std::string& path, std::string* why);

// The descriptor's path under /proc/self/fd.
std::string descriptorPath(int fd);
