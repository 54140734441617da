// The drive-group, VD, exposed-drive, JBOD and drive tables of the controller reports.
#pragma once

#include <cstdint>

class CpController;
class RaidManager;
namespace json {
class Object;
}  // namespace json

// Each table adds its count, rows and legend to out only when it has rows; a model without
// the list asked for gives -1.
namespace reporttables {

// The topology under "Drive Groups" (or "Arrays") and "TOPOLOGY"; EPD groups take no number.
// The status of the last array-list query, else that of the first read the rows left out for.
int32_t addDgTable(RaidManager* rm, json::Object& out);
// "Virtual Drives" and "VD LIST" over the VDs that are not EPD volumes, the legend of oemId.
// The status of the last row built.
int32_t addVdTable(RaidManager* rm, uint32_t oemId, json::Object& out);
// The drives exposed through a VD: "Emulated Physical Drives"/"EPD LIST" in EPD mode, else
// "JBOD Drives"/"JBOD LIST". The status of the drive list.
int32_t addExposedDriveTable(RaidManager* rm, bool epdMode, json::Object& out);
// The drives in the JBOD state under "JBOD Drives"/"JBOD LIST".
int32_t addJbodTable(RaidManager* rm, json::Object& out);
// Every drive under "Physical Drives" and listKey, counted by the model's drive count.
int32_t addPdTable(RaidManager* rm, const char* listKey, json::Object& out);

// The enclosure summary under "Enclosures" and "Enclosure LIST"; the enclosure list read's status.
int32_t addEnclosureTable(CpController* controller, json::Object& out);

}  // namespace reporttables
