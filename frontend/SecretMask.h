// Hides drive-security keys and pass phrases in a command line before it is logged.
#pragma once

#include <string>

// The line with the value after every key word (SECURITYKEY, OLDSECURITYKEY, OLDPASSPHRASE,
// PASSPHRASE, in any case, as a whole run of letters) replaced by asterisks. Words and values
// are found as the scanner finds them: a value follows the word's blanks directly or the next
// separator ("=" or ":") of the line, and runs to a blank or line break, a quoted text whole.
std::string maskSecrets(const std::string& line);
