// The classes the registrations name, and which of them are defined in this build.
#pragma once

#include <type_traits>

#define RAV_CP_ROW(family, cls, registry, ids, types) class cls;
#include "dispatch/ProcessorTable.def"
#undef RAV_CP_ROW
class ITCpController;

// True for a class whose header (Class.h) exists; the build generates the specialisations.
template <typename T>
struct RegistryClassPresent : std::false_type {};

#include "app/RegistryClassHeaders.h"
