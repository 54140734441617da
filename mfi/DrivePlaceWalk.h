// Drives' places in the configuration (drive group, span, arm): one walk of the model's drive
// groups, which each look-up resumes where the last one stopped.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "base/ArrayList.h"
#include "log/DebugLog.h"
#include "model/RaidManager.h"

class Array;
class DiskGroup;
class PhysicalDevice;

// Kept by the model with the snapshot whose lists it walks. Every look-up answers and logs as a
// walk from the first group would: the drive and VD lines that walk's reads write are written
// again from what was met; a read whose answer may differ on a later walk (a failed one) ends
// what is remembered, and from there each look-up reads afresh.
class DrivePlaceWalk : public RaidManager::PlaceWalkMemo {
public:
    struct Place {
        uint8_t group = 0;  // drive-group number (groups holding an EPD not counted)
        uint8_t span = 0;
        uint8_t arm = 0;
        uint8_t valid = 1;  // span and arm hold
    };

    DrivePlaceWalk(RaidManager* model, ArrayList<DiskGroup*>* groups, uint8_t enhancedR1e)
        : model(model), groups(groups), enhancedR1e(enhancedR1e) {}
    // The drive's device id; 0xFFFF for no drive or one whose id cannot be read.
    static uint16_t deviceIdOf(PhysicalDevice* pd);

    bool walks(ArrayList<DiskGroup*>* list, uint8_t r1e) const { return list == groups && r1e == enhancedR1e; }

    // 0 and the drive's place; -1 when no array holds it (out: the counters where the walk
    // ended); or the status of a list that could not be read (out untouched). `ended`: the walk
    // reached the drive or the end of the groups, not a failed read.
    int32_t find(uint16_t deviceId, Place* out, bool* ended);

private:
    enum class Phase : uint8_t { kGroup, kArray, kDrive, kEnd };
    struct Cursor {
        Phase phase = Phase::kGroup;
        uint16_t group = 0, array = 0, drive = 0;  // list positions
        ArrayList<Array*>* arrays = nullptr;
        ArrayList<PhysicalDevice*>* drives = nullptr;
        Place place;
        uint8_t prl = 0;  // of the last VD met
        uint16_t lastDriveCount = 0;
        int32_t status = -1;  // at kEnd
    };
    struct Kept {
        bool drive;  // a drive's EPD flag, or a VD's primary level
        unsigned id, value;
    };
    struct Hit {
        uint32_t logged;  // kept lines up to and with the drive's own
        Place place;
    };

    int32_t walk(Cursor& at, uint16_t deviceId, Place* hit);
    void openArray(Cursor& at);
    // Ends the walk with a status other than 0; false for 0.
    static bool end(Cursor& at, int32_t status);
    void stopRecording(const Cursor& at);
    void replay(size_t count);
    // The line a drive's EPD flag (drive) or a VD's primary level wrote, for the look-ups after.
    void keepLine(bool drive, unsigned id, unsigned value);

    RaidManager* model;  // not owned
    ArrayList<DiskGroup*>* groups;
    uint8_t enhancedR1e;
    std::vector<Kept> kept;                  // the debug lines the remembered walk's reads wrote
    RepeatedLogLines lines;                  // the texts of those written so far
    std::unordered_map<uint16_t, Hit> hits;  // first meeting of each device id
    Cursor next;                             // where the remembered walk goes on
    bool recording = true;
};
