// Hides drive-security keys and pass phrases in a command line before it is logged.
#pragma once

#include <string>

// The line with the value after every key word (SECURITYKEY, OLDSECURITYKEY, OLDPASSPHRASE,
// PASSPHRASE, with or without a leading dash, any case) replaced by asterisks.
std::string maskSecrets(const std::string& line);
