// The foreign-configuration summary of the controller reports, reached through the entry the
// program installs (the foreign group's processor).
#pragma once

#include <cstdint>

class KeyValueQuery;

namespace foreignsummary {

// Adds the summary tables to the shared response data; 0, or the status of the count query or
// of reading the configurations.
typedef int (*ShowAll)(uint16_t controllerType, KeyValueQuery& options);

void install(ShowAll entry);
// The installed entry's result; -1 when none is installed.
int showAll(uint16_t controllerType, KeyValueQuery& options);

}  // namespace foreignsummary
