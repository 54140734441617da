// /cx/vx start init|cc|erase|migrate and /cx/jbodx start init|erase: starts a background
// operation on each addressed logical drive, one status row per drive.
#pragma once

#include <cstdint>
#include <string>

#include "command/TokenIds.h"
#include "commands/vd/LdCpFrame.h"
#include "model/RmData.h"

class PhysicalDevice;
struct LdOpWalk;

class StartVdOpCp : public LdCpFrame<StartVdOpCp> {
public:
    // Drives a reconstruction request can carry.
    static const uint32_t kMaxReconDrives = 32;

    explicit StartVdOpCp(uint16_t) {}

    // Spins up the power-saving drives of the groups; 0, a status, or -1 when fewer came up.
    static int SpinUpDrives(CpController* controller, SpanPdLists* groups);
    // An erase pattern of 1 to 8 digits 0 and 1 as its 8-bit value; false for any other text.
    static bool readErasePattern(const std::string& text, uint8_t* value);

protected:
    int run(CpController* cp, CmdObject* cmd) override;

private:
    // The operating-system guard, skipped with force: a VD holding a user partition is refused,
    // and a partition scan that fails answers its status (failure: the row's text when the status
    // has none). True when the VD got its row.
    bool refusedForOsOrFs(LdOpWalk& w, VirtualDisk* vd, uint8_t id, const char* failure);
    void startInit(LdOpWalk& w, VirtualDisk* vd, uint8_t id);
    void startCc(LdOpWalk& w, VirtualDisk* vd, uint8_t id);
    void startErase(LdOpWalk& w, VirtualDisk* vd, uint8_t id);
    // The migration of one drive. When it ends the run, stop is set and the run's result returned
    // (printed, or left to the dispatcher with the rows); else the walk goes on.
    int startMigrate(LdOpWalk& w, VirtualDisk* vd, uint8_t id, bool* stop);
};
