// The patrol-read settings and the consistency-check schedule of the controller set command.
// Their sub-options come before the key option; the handler reads them all when it meets the key.
#include <cctype>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <memory>
#include <string>

#include "command/KeyValue.h"
#include "command/KeyValueQuery.h"
#include "command/TokenIds.h"
#include "commands/ctrl/CtrlPropRows.h"
#include "commands/ctrl/StCtPrCp.h"
#include "document/Resource.h"
#include "model/Adapter.h"
#include "model/RaidElementId.h"
#include "model/RaidManager.h"
#include "model/VirtualDisk.h"

namespace {

// Execution delays are given in hours and stored in 32-bit seconds.
const uint32_t kHourSeconds = 3600;
// Sent in place of a delay of 0 hours. No accepted hour count can produce it by multiplication:
// the largest product is 1193046 * 3600 = 4294965600, below 4294967295.
const uint32_t kNoDelay = 0xFFFFFFFFu;
// At this limit the product is 65535 * 3600 = 235926000, so the conversion to seconds cannot wrap.
const uint32_t kPrMaxDelayHours = 65535;
const uint32_t kCcMaxDelayHours = 1193046;  // the last whole hour that fits 32-bit seconds
// The concurrent-drive count is one byte of the patrol-read record.
const uint16_t kMaxConcurrentField = 255;

// A calendar record of a schedule start: the hour, minutes and seconds 0, no daylight saving.
struct tm startRecord(const int (&f)[4]) {
    struct tm t;
    // Clearing the record also leaves the weekday and the day of the year at 0; they are not
    // worked out from the date.
    std::memset(&t, 0, sizeof(t));
    // struct tm counts years from 1900 and months from 0, so the fields 2024, 5, 1, 22 become 124,
    // 4, 1, 22.
    t.tm_year = f[0] - 1900;
    t.tm_mon = f[1] - 1;
    t.tm_mday = f[2];
    t.tm_hour = f[3];
    return t;
}

// Takes the fields in the order year, month, day, hour: 2024, 5, 1, 22 gives "2024/05/01
// 22:00:00". Minutes and seconds are fixed text, since only the hour can be chosen.
std::string startText(const int (&f)[4]) {
    char text[100];
    std::snprintf(text, sizeof(text), "%02d/%02d/%02d %02d:00:00", f[0], f[1], f[2], f[3]);
    return text;
}

// The format must hold exactly one %s, which receives the terminology word for a virtual disk.
std::string vdWordText(const char* format) {
    char text[100];
    std::snprintf(text, sizeof(text), format, Resource::getInstance()->getTerm(Resource::TERM_VD));
    return text;
}

// Compares with capitals only, so the caller must pass text that has been through upper.
bool isNone(const std::string& upperText) { return upperText == "NONE"; }

}  // namespace

// Gathers a start time that arrives as four separate option values, in the order year, month, day,
// hour. The test on seen keeps a fifth value from being written past the array, but the result is
// still true then, so scheduleStart checks for a full record itself.
bool StCtPrCp::collectStart(ScheduleStart& start, const KeyValue* kv) {
    if (start.seen < 4) start.fields[start.seen++] = kv->getIntValue();
    return start.seen == 4;
}

// Returns 0 with *out set, or -1 after calling fail, with *out untouched. Callers must not call
// fail again. A successful return also proves that rm is not null, which checkVdNumber relies on.
int StCtPrCp::vdListOrFail(ArrayList<VirtualDisk*>** out) {
    uint8_t count = 0;
    ArrayList<VirtualDisk*>* vds = nullptr;
    // The order of the tests matters: rm is checked before it is used, and the list is fetched
    // only when the count is not 0. A failed query and an empty controller end in the same
    // message.
    if (rm == nullptr || rm->getVdCount(&count) != 0 || count == 0 || rm->getVdList(&vds) != 0 || vds == nullptr ||
        vds->getCount() == 0) {
        fail(-1, "Controller doesn't have any VD");
        return -1;
    }
    *out = vds;
    return 0;
}

// Tells a number that is not in use from one that is in use but missing from the list, because the
// callers skip the first and stop at the second. Call it only after vdListOrFail has succeeded; it
// uses rm and vds without testing them. *target is written only for Listed.
StCtPrCp::VdCheck StCtPrCp::checkVdNumber(ArrayList<VirtualDisk*>* vds, const KeyValue* kv, uint16_t* target) {
    // A missing option becomes the largest number, which the test against 255 turns into NotInUse.
    const uint32_t n = kv != nullptr ? kv->getUIntValue() : 0xFFFFFFFFu;
    // Target ids are 8-bit: a larger number is never in use.
    if (n > 255 || !rm->isTargetIdInUse(static_cast<uint8_t>(n), 0)) return VdCheck::NotInUse;
    for (uint16_t k = 0; k < vds->getCount(); ++k) {
        VirtualDisk* vd = vds->get(k);
        // Null entries, and ids that are not a VdId, leave id null and are passed over by the next
        // test.
        VdId* id = vd != nullptr ? dynamic_cast<VdId*>(vd->getId()) : nullptr;
        // The number is matched against getId, but the caller receives getTargetId, so the
        // exclusion lists are built of target ids.
        if (id != nullptr && id->getId() == n) {
            *target = id->getTargetId();
            return VdCheck::Listed;
        }
    }
    return VdCheck::NotListed;
}

// Shared by patrol read and the consistency check, which differ only in the setter and the failure
// text. It runs once per start-time value: the first three only fill the record, the fourth checks
// it, writes it and calls succeed or fail.
void StCtPrCp::scheduleStart(ScheduleStart& start, const KeyValue* kv, int32_t (Adapter::*set)(struct tm*),
                             const char* failure) {
    // The test on seen comes first so that a fifth value does not write the same start again.
    if (start.seen >= 4 || !collectStart(start, kv)) return;
    const int(&f)[4] = start.fields;
    // The check works on the raw fields, before startRecord shifts the year and the month.
    if (!validateScheduleStart(f[0], f[1], f[2], f[3])) return fail(-1, "Invalid Time");
    struct tm t = startRecord(f);
    running = (adapter->*set)(&t);
    // Status -2 is told apart from the other failures to give it a clearer message; it must be
    // tested before the general case.
    if (running == -2) return fail(running, "StartTime exceeds the limit");
    if (running != 0) return fail(running, failure);
    succeed(startText(f));
}

// Turns patrol read off, or walks through the options in the order they were given and applies the
// ones it knows. A failed setting does not stop the walk, so later settings are still tried.
void StCtPrCp::handlePatrolRead(const Option& option) {
    // Off returns before the loop, so the other sub-options are not applied with it.
    if (option.valueText == "OFF") {
        propLabel = "patrolread mode";
        running = adapter->setPrMode(2);
        if (running != 0) return fail(running, "setPrMode failed");
        return succeed("disabled");
    }
    running = 0;
    // Lives outside the loop, because the four start-time values arrive in separate passes.
    ScheduleStart start;
    for (uint32_t i = 0; i < options.size(); ++i) {
        const KeyValue* kv = options.getAt(i);
        if (kv == nullptr) continue;
        const std::string value = upper(kv->getValue());
        switch (kv->getTokenId()) {
            case TOKEN_MODE: {
                propLabel = "Patrol Read Mode";
                // The mode is taken from the first TOKEN_MODE option, even when the loop has met a
                // later one. Words other than AUTO select manual.
                const KeyValue* first = options.get(TOKEN_MODE, 0);
                const bool automatic = first != nullptr && upper(first->getValue()) == "AUTO";
                running = adapter->setPrMode(automatic ? 0 : 1);
                if (running != 0)
                    fail(running, "setPrMode failed");
                else
                    succeed(automatic ? "auto" : "manual");
                break;
            }
            case TOKEN_INCLUDESSDS: {
                propLabel = "PR IncludeSSDs";
                uint8_t optionByte = 0;
                adapter->getSSDPrStatus(&optionByte);
                int32_t status;
                if (value == "ON" || value == "ONLYMIXED") {
                    // The patrol-read option is refused unless the controller already has SSD
                    // patrol read on, so that switch is written first.
                    status = adapter->setSSDPatrolReadState(1);
                    // Ending the update and beginning a new one keeps the switch and the option
                    // byte in separate updates. Staged together, the option would meet a
                    // controller whose SSD patrol read is still off.
                    adapter->endCtlrPropUpdate();
                    adapter->beginCtlrPropUpdate();
                    // Only bit 0 of the option byte changes, the other bits are written back as
                    // read: from 0x04, ON writes 0x05 and ONLYMIXED writes 0x04.
                    if (status == 0)
                        status = adapter->setSSDPrStatus(value == "ON" ? (optionByte | 0x01) : (optionByte & ~0x01));
                } else {
                    // Turning off goes the other way round: the option is cleared while the switch
                    // may still be on, and the switch is cleared after it.
                    status = adapter->setSSDPrStatus(optionByte & ~0x01);
                    const int32_t second = adapter->setSSDPatrolReadState(0);
                    // Both writes are attempted, and the first failure is the one reported.
                    if (status == 0) status = second;
                }
                running = status;
                if (running != 0)
                    fail(running, "IncludeSSDs failed");
                else
                    succeed(value);
                break;
            }
            case TOKEN_UNCFGAREAS: {
                propLabel = "PR UnCfgAreas";
                uint32_t on = value == "ON" ? 1 : 0;
                running = adapter->setPrCorrectUncfgdAreas(&on);
                if (running != 0)
                    fail(running, "setPrCorrectUncfgdAreas failed");
                else
                    succeed(value);
                break;
            }
            case TOKEN_MAXCONCURRENT_PD: {
                propLabel = "PR MaxConcurrentPd";
                const int n = kv->getIntValue();
                uint16_t max = 0;
                running = adapter->getMaxConfigurablePDs(&max);
                // Without the controller's limit the number cannot be judged, so nothing is
                // written.
                if (running != 0) {
                    fail(running, fwText(running));
                    break;
                }
                // The limit is capped before the check and the message, so both agree with what
                // one byte can hold: 300 becomes 255.
                if (max > kMaxConcurrentField) max = kMaxConcurrentField;
                // Keeps the cast to one byte below from cutting the number. Zero and negative
                // numbers fail here too.
                if (n < 1 || n > max) {
                    char text[100];
                    std::snprintf(text, sizeof(text), "Valid range for Concurrent Physical drive is from 1 to %d", max);
                    fail(-1, text);
                    break;
                }
                running = adapter->setMaxConcurrentPD(static_cast<uint8_t>(n));
                if (running != 0)
                    fail(running, fwText(running));
                else
                    succeed(std::to_string(n));
                break;
            }
            case TOKEN_STARTTIME: {
                propLabel = "PR Starttime";
                scheduleStart(start, kv, &Adapter::setPrStartTime, "setPrStartTime failed");
                break;
            }
            case TOKEN_DELAY: {
                propLabel = "PR delay";
                const uint32_t d = kv->getUIntValue();
                if (d > kPrMaxDelayHours) {
                    fail(-1, "Invalid value provided! Valid range is from 0 to 65535");
                    break;
                }
                // The message shows the hours as given: 0 is stored as the no-delay mark yet
                // reported as "0 hours", and 2 is stored as 7200.
                running = adapter->setPrExecDelay(d == 0 ? kNoDelay : d * kHourSeconds);
                if (running != 0)
                    fail(running, "setPrExecDelay failed");
                else
                    succeed(std::to_string(d) + " hours");
                break;
            }
            case TOKEN_EXCLUDE_VD: {
                propLabel = "PR ExcludeVD";
                ArrayList<VirtualDisk*>* vds = nullptr;
                if (vdListOrFail(&vds) != 0) break;
                // Stays empty for "none", and writing the empty list is what clears the
                // exclusions.
                ArrayList<uint16_t> ids(4);
                // "none" in any case clears the list.
                if (!isNone(value)) {
                    bool dropped = false;
                    for (uint32_t n = 0; n < options.count(TOKEN_OBJ_VD); ++n) {
                        uint16_t target = 0;
                        const VdCheck check = checkVdNumber(vds, options.get(TOKEN_OBJ_VD, n), &target);
                        // A number that is not in use is reported and skipped, and the rest still
                        // count: for 1, 9 and 2 with 9 not in use, the list written holds the
                        // target ids of 1 and 2.
                        if (check == VdCheck::NotInUse) {
                            fail(-1, "Invalid Vd Number");
                            continue;
                        }
                        // This break leaves only the loop over the numbers; dropped carries the
                        // decision to the test after it, so the whole list is given up.
                        if (check == VdCheck::NotListed) {
                            fail(-1, "Invalid VD Number");
                            dropped = true;
                            break;
                        }
                        ids.add(target);
                    }
                    // If every number was refused, the empty list must not be written, because
                    // that would clear the exclusions just as "none" does.
                    if (dropped || ids.getCount() == 0) break;
                }
                running = adapter->setPRSchedExcludedLdList(&ids);
                if (running != 0)
                    fail(running, "set PR ExcludeVD failed");
                else
                    succeed("Success");
                break;
            }
            default:
                break;
        }
    }
}

// Applies the schedule options in the order given, judged by the current mode, where 0 means
// disabled. Since start time, delay and exclusions are refused in mode 0, a command that enables
// the schedule must give the mode before them.
void StCtPrCp::handleCcSchedule(const Option&) {
    uint8_t mode = 0;
    int32_t status = adapter->getCcSchedMode(&mode);
    if (status != 0) {
        // Nothing of the command can be judged without the current mode: it ends here.
        json::Object row;
        addCtrlPropRow(ctrlIndex, status, propLabel, fwText(status), row);
        detailedStatusRows->append(row);
        endResult = handleOuput(status, "");
        ended = true;
        return;
    }
    ScheduleStart start;
    // The start time comes as four values, so without this flag a disabled schedule would be
    // reported four times.
    bool disabledSaid = false;
    // Owns the last exclusion list across the passes of the loop, so that a mode option given
    // after the exclusions can pass it on. It is null until such a list is built.
    std::unique_ptr<ArrayList<uint16_t>> exclusion;
    for (uint32_t i = 0; i < options.size(); ++i) {
        const KeyValue* kv = options.getAt(i);
        if (kv == nullptr) continue;
        const std::string value = upper(kv->getValue());
        switch (kv->getTokenId()) {
            case TOKEN_MODE: {
                propLabel = "CC Mode";
                if (mode == 0 && (value == "SEQ" || value == "CONC")) {
                    bool hasStart = false;
                    // Searches from the mode option onwards only, so a start time given before the
                    // mode does not count. One start-time value is enough here; scheduleStart
                    // checks the full record later.
                    for (uint32_t k = i; k < options.size() && !hasStart; ++k)
                        hasStart = options.getAt(k) != nullptr && options.getAt(k)->getTokenId() == TOKEN_STARTTIME;
                    if (!hasStart) {
                        fail(-1, "Set start time while enabling CC");
                        break;
                    }
                }
                // OFF is 0 and SEQ is 1; other words fall to 2, the code for CONC.
                const uint8_t code = value == "OFF" ? 0 : value == "SEQ" ? 1 : 2;
                running = adapter->setCcSchedMode(code, exclusion.get(), nullptr, -1);
                if (running != 0) {
                    fail(running, "setCcSchedMode failed");
                    break;
                }
                succeed(value);
                // The update is ended before the mode is read back, so that the options after this
                // one are judged by the new mode. After enabling from 0, the start time that
                // follows is then no longer refused.
                adapter->endCtlrPropUpdate();
                adapter->getCcSchedMode(&mode);
                break;
            }
            case TOKEN_EXCLUDE_VD: {
                propLabel = "CC ExcludeVD";
                if (mode == 0) {
                    fail(-1, "CC Schedule mode Disabled");
                    break;
                }
                ArrayList<VirtualDisk*>* vds = nullptr;
                if (vdListOrFail(&vds) != 0) break;
                // Replaces the list of an earlier exclusion option; the two are not merged.
                exclusion.reset(new ArrayList<uint16_t>(4));
                uint32_t delay = 0;
                // "none" in any case clears the list.
                if (isNone(value)) {
                    // setCcSchedMode takes mode, list and delay together, so the current delay is
                    // read and handed back along with the unchanged mode.
                    adapter->getCcSchedExecDelay(&delay);
                    running = adapter->setCcSchedMode(mode, exclusion.get(), nullptr, delay);
                    if (running != 0)
                        fail(running, "set CC SchedMode failed");
                    else
                        succeed("Success");
                    break;
                }
                for (uint32_t n = 0; n < options.count(TOKEN_OBJ_VD); ++n) {
                    uint16_t target = 0;
                    const VdCheck check = checkVdNumber(vds, options.get(TOKEN_OBJ_VD, n), &target);
                    if (check == VdCheck::NotInUse) {
                        fail(-1, vdWordText("Invalid %s Number"));
                        continue;
                    }
                    // Drops the list, so that a later mode option passes null and not a half-built
                    // list.
                    if (check == VdCheck::NotListed) {
                        exclusion.reset();
                        fail(-1, vdWordText("Invalid %s Number"));
                        break;
                    }
                    exclusion->add(target);
                    adapter->getCcSchedExecDelay(&delay);
                    // The growing list is written after each accepted number: the ids 1, 2 and 5
                    // cause three writes, of one, two and three entries.
                    running = adapter->setCcSchedMode(mode, exclusion.get(), nullptr, delay);
                    if (running != 0) {
                        fail(running, "set CC SchedMode failed");
                        break;
                    }
                    succeed("Success");
                }
                break;
            }
            case TOKEN_STARTTIME: {
                propLabel = "CC Starttime";
                if (mode == 0) {
                    if (!disabledSaid) fail(-1, "CC Schedule mode Disabled");
                    disabledSaid = true;
                    break;
                }
                scheduleStart(start, kv, &Adapter::setCcScStartTime, "setCcScStartTime failed");
                break;
            }
            case TOKEN_DELAY: {
                propLabel = "CC delay";
                if (mode == 0) {
                    fail(-1, "CC Schedule mode Disabled");
                    break;
                }
                const uint32_t d = kv->getUIntValue();
                // Keeps the product within 32 bits: 1193047 * 3600 is 4294969200, which would wrap
                // to 1904 seconds.
                if (d != 0 && d > kCcMaxDelayHours) {
                    fail(-1, "Invalid Delay");
                    break;
                }
                running = adapter->setCcScExecDelay(d == 0 ? kNoDelay : d * kHourSeconds);
                if (running != 0)
                    fail(running, "setCcScExecDelay failed");
                else
                    succeed(std::to_string(d));
                break;
            }
            default:
                break;
        }
    }
}
