// printf formatting of the conversions log formats use, without the stream set-up of vsnprintf.
#pragma once

#include <cstdarg>
#include <cstddef>

// Formats into out[0, room) and NUL-terminates: %d %i %u %x %X with an optional "0" flag, a width
// and a length (hh, h, l, ll, z, j, t), %c, %s and %%. The text is the one vsnprintf makes; the
// result is its length, or -1 (nothing usable written) for any other conversion or when the text
// and its NUL do not fit. `ap` is consumed either way.
int formatLogMessage(char* out, size_t room, const char* format, va_list ap);
