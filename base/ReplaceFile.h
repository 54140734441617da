// Writing a whole file so that the target is either left as it was or replaced complete.
#pragma once

#include <cstddef>
#include <string>

// Writes the bytes to a temporary file in the target's folder and renames it over the target.
// A link at the target is replaced, never followed; a short write leaves no partial file.
// 0, or -1 (the target is unchanged).
int replaceFileWith(const std::string& path, const void* data, size_t size);
