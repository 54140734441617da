// Drive selection on IT-family adapters over the library's drive and enclosure lists.
#include "itcommands/common/ITDriveListCp.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "command/CmdObject.h"
#include "command/KeyValueQuery.h"
#include "command/TokenIds.h"
#include "commands/common/ITBytes.h"
#include "commands/common/ITUtils.h"
#include "dispatch/ControllerAccess.h"
#include "log/DebugLog.h"

namespace {

using namespace itbytes;

// Turns the enclosure and slot options of a command into device ids. qxExtractDriveList copies the
// library's drive list into rows, sorts them, and then takes one of three ways: drives without an
// enclosure, all enclosures, or the enclosures named. Matches go to the caller's list, while
// misses become status rows that do not stop the search. notFoundStatus and notFoundText then turn
// the status of an empty selection into an answer for the calling command.
const uint16_t kDirectAttached = 65535;
const uint16_t kNoDevice = 0xFFFF;
const uint32_t kEntrySize = 24;
// The list has an 8-byte head, so (6152 - 8) / 24 gives 256 entries.
const uint32_t kMaxEntries = (ITUtils::kPdListSize - 8) / kEntrySize;

// One row of the drive table.
struct ItDriveRow {
    uint16_t enclId;
    uint16_t slotNumber;
    uint16_t deviceId;
    uint8_t opaque[8];
    uint16_t enclIdAgain;
};

// Formats that use fewer than three numbers leave the rest unused; a result over 63 characters
// would be cut.
std::string path(const char* format, int a, int b = 0, int c = 0) {
    char text[64];
    std::snprintf(text, sizeof(text), format, a, b, c);
    return text;
}

}  // namespace

int ITDriveListCp::GetEnclConfigInfo(uint8_t type, uint16_t enclId, uint32_t ctrlId) {
    debugLog(3, "Entering VWCliRootCp::GetEnclConfigInfo ctrlType=%d, ctrlId=%d enclID=%d", type, ctrlId, enclId);
    std::unique_ptr<uint8_t[]> config(new uint8_t[2048]());
    // The id travels as two bytes, low byte first: 0x0123 is sent as 0x23 and 0x01. The data read
    // is dropped, as only the status matters to the callers.
    return ITUtils::send(type, 8, 0, ctrlId, config.get(), 2048, static_cast<uint8_t>(enclId),
                         static_cast<uint8_t>(enclId >> 8));
}

int ITDriveListCp::notFoundStatus(int listed) {
    // A positive status is passed on only when namedReadLine has no text for it; zero, negative
    // and named statuses all become -1.
    return listed > 0 && cpaccess::namedReadLine(listed, currentCtrlIndex).empty() ? listed : -1;
}

std::string ITDriveListCp::notFoundText(int listed) {
    const std::string read = listed > 0 ? cpaccess::namedReadLine(listed, currentCtrlIndex) : std::string();
    return read.empty() ? std::string("No drive found!") : read;
}

int ITDriveListCp::qxExtractDriveList(CpController* cpController, CmdObject* cmd, ArrayList<unsigned short>* out) {
    debugLog(3, "Entering VWCliRootCp::qxExtractDriveList");
    const ITTarget t = ITUtils::targetOf(cpController);
    std::unique_ptr<uint8_t[]> list(new uint8_t[ITUtils::kPdListSize]());
    int status = ITUtils::GetPdList(t.type, t.ctrlId, list.get());
    debugLog(4, "VWCliRootCp::qxExtractDriveList GetPdList return with %d", status);
    if (status != 0) return status;
    uint32_t count = rd32(list.get(), 4);
    // The count comes from the library, so it is capped to what the buffer can hold before it
    // sizes the rows and drives the loop.
    if (count > kMaxEntries) count = kMaxEntries;
    if (count == 0) return -1;
    debugLog(4, "VWCliRootCp::qxExtractDriveList - PD count:%d", count);

    KeyValueQuery options(cmd->getKeyValueList());
    const std::vector<uint16_t> slots = distinctValues16(options, TOKEN_OBJ_SLOT);
    const uint32_t enclCount = options.count(TOKEN_OBJ_ENCLOSURE);
    const bool allSlots = firstIsAll(options, TOKEN_OBJ_SLOT);
    const bool allEnclosures = firstIsAll(options, TOKEN_OBJ_ENCLOSURE);
    // Only the first enclosure option is compared with 65535 below, so that value chooses the
    // direct-attached way only when it comes first.
    const uint16_t firstEncl = enclCount ? value16(options, TOKEN_OBJ_ENCLOSURE, 0) : 0;
    std::unique_ptr<EnclListEntry[]> enclosures;
    uint32_t enclosureCount = 0;
    status = GetCLIEnclListFunc(t.type, t.ctrlId, &enclosures, &enclosureCount, 0);
    if (status != 0) return status;

    std::vector<ItDriveRow> rows(count);
    for (uint32_t i = 0; i < count; ++i) {
        // An entry holds the device id at bytes 0 and 1, the enclosure id at 2 and 3 and the slot
        // at 5. Entry 2, for example, starts at byte 8 + 24 * 2 = 56.
        const uint8_t* e = list.get() + 8 + kEntrySize * i;
        ItDriveRow& r = rows[i];
        r.enclId = rd16(e, 2);
        r.slotNumber = e[5];
        r.deviceId = rd16(e, 0);
        std::memcpy(r.opaque, e + 8, sizeof(r.opaque));
        r.enclIdAgain = r.enclId;
    }
    // Sorting comes before any selection, so the ids of an all-slots request are added in the
    // sorted order.
    sortByEnclosureAndSlot(rows.data(), count);
    debugLog(4, "VWCliRootCp::qxExtractDriveList processing for enclValue=%d, allEnclosures=%d, allSlots=%d", firstEncl,
             allEnclosures ? 1 : 0, allSlots ? 1 : 0);
    const int ctrl = getCurrentCtrlId();

    // Adds the drives of enclosure encl in the slot (every slot with allSlots); false when none.
    auto addDrives = [&](uint16_t encl, bool everySlot, uint8_t slot) {
        bool matched = false;
        for (const ItDriveRow& r : rows) {
            // The enclosure has a device id of its own and may be listed under itself; the last
            // test keeps it from being taken for a drive.
            if (r.deviceId == kNoDevice || r.enclId != encl || r.deviceId == encl) continue;
            if (!everySlot && r.slotNumber != slot) continue;
            out->add(r.deviceId);
            matched = true;
        }
        return matched;
    };
    auto addSlots = [&](uint16_t encl) {
        if (allSlots) {
            // The result is ignored here: an enclosure without drives gets no row when all slots
            // were asked for, unlike a slot named by number.
            addDrives(encl, true, 0);
            return;
        }
        for (uint16_t slotValue : slots) {
            const uint8_t slot = static_cast<uint8_t>(slotValue);
            if (!addDrives(encl, false, slot))
                addDriveStatusRow(path("/c%d/e%d/s%d", ctrl, encl, slot), "Drive not found", -1);
        }
    };

    if (firstEncl == kDirectAttached) {
        if (allSlots) {
            for (const ItDriveRow& r : rows)
                if (r.deviceId != kNoDevice && r.enclId == 0xFFFF) out->add(r.deviceId);
        } else {
            for (uint16_t slotValue : slots) {
                const uint8_t slot = static_cast<uint8_t>(slotValue);
                bool matched = false;
                for (const ItDriveRow& r : rows)
                    if (r.deviceId != kNoDevice && r.enclId == 0xFFFF && r.slotNumber == slot) {
                        out->add(r.deviceId);
                        matched = true;
                    }
                if (!matched) addDriveStatusRow(path("/c%d/s%d", ctrl, slot), "Drive not found", -1);
            }
        }
        // One match is enough for success; slots that were missed already have their rows.
        if (out->getCount() != 0) return 0;
        if (allSlots) addDriveStatusRow(path("/c%d/sall", ctrl), "Drives not found", -1);
        handleOuput(1, "No drive found!");
        return -1;
    }

    if (allEnclosures) {
        if (enclosureCount == 0) {
            handleOuput(1, "No Enclosure found.");
            return -1;
        }
        // This way ends with 0 even if no enclosure held a drive, so a caller has to look at the
        // list's count as well as the status.
        for (uint32_t k = 0; k < enclosureCount; ++k) addSlots(enclosures[k].enclDeviceId);
        return 0;
    }

    // An enclosure whose configuration read failed (a read that names itself) was not found
    // missing: its row names the read, and a selection left without drives answers its status.
    int unread = 0;
    for (uint16_t encl : distinctValues16(options, TOKEN_OBJ_ENCLOSURE)) {
        const int check = GetEnclConfigInfo(t.type, encl, t.ctrlId);
        // The flag is set anew for each enclosure, so after the loop it tells about the last one
        // checked.
        enclNotFound = 0;
        if (check == 0) {
            if (allSlots)
                for (const ItDriveRow& r : rows)
                    debugLog(4, "VWCliRootCp::qxExtractDriveList processing for enclValue:%d enclId=%d, devId=%d", encl,
                             r.enclId, r.deviceId);
            addSlots(encl);
            continue;
        }
        enclNotFound = 1;
        // With several slots named, the row's path shows just the first, since the whole enclosure
        // is missing.
        const std::string where = allSlots ? path("/c%d/e%d/sall", ctrl, encl)
                                           : path("/c%d/e%d/s%d", ctrl, encl, value16(options, TOKEN_OBJ_SLOT, 0));
        debugLog(4, "VWCliRootCp::qxExtractDriveList enclosure %d check retCode=%d", encl, check);
        const std::string read = check > 0 ? cpaccess::namedReadLine(check, currentCtrlIndex) : std::string();
        if (read.empty()) {
            addDriveStatusRow(where, path("Enclosure %d not found", encl), -1);
            continue;
        }
        addDriveStatusRow(where, read, check);
        // The first failed read decides the status; later ones still get rows.
        if (unread == 0) unread = check;
    }
    // A missing enclosure is a row whatever its place among the options; the drives of the
    // others are still the result.
    if (out->getCount() == 0 && unread != 0) return unread;
    if (out->getCount() == 0) {
        handleOuput(-1, "No drive found!");
        return -1;
    }
    return 0;
}
