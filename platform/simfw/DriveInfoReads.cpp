// The drive members of the info record, by one walk over the drive.
#include "platform/simfw/DriveInfoReads.h"

namespace simfw {

namespace {

#define RAV_DRIVE_INFO_NAME(id, name) name,
constexpr std::string_view kNames[] = {RAV_DRIVE_INFO_MEMBERS(RAV_DRIVE_INFO_NAME)};
#undef RAV_DRIVE_INFO_NAME
static_assert(inKeyOrder(kNames, DriveInfoReads::kCount), "the names in byte order");

}  // namespace

DriveInfoReads::DriveInfoReads(const json& drive) { findMembers(drive, kNames, kCount, found); }

}  // namespace simfw
