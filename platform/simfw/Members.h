// Readers of the members of the state's objects, shared by the firmware and the devices it
// answers for.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/simhost/SimHost.h"

namespace simfw {

using simhost::json;

// A number member (number or text such as "0x1F"), or the default.
uint64_t num(const json& object, const char* member, uint64_t otherwise = 0);
std::string text(const json& object, const char* member);
// The same text without a copy: an empty one when absent; valid while the object stands unchanged.
const std::string& textOf(const json& object, const char* member);
// The controller's "profile" object, and a member of an object; an empty object when absent.
const json& profileOf(const json& ctrl);
using simcore::memberOf;
// Copies a text into a fixed field, NUL-padded; `terminated` keeps the last byte 0.
void putText(char* field, size_t size, const std::string& value, bool terminated = true);

}  // namespace simfw
