// The free-space processor: /cx show freespace lists one row per free extent of every drive
// group; the drive-group show asks it for the free extents of the groups it shows.
#pragma once

#include <cstdint>
#include <string>

#include "base/ArrayList.h"
#include "dispatch/DriveListCp.h"
#include "document/json/Json.h"

class CmdObject;
class CpController;
class KeyValueQuery;
class RaidManager;

class CpShowFreeSpc : public DriveListCp {
public:
    CpShowFreeSpc() {}
    ~CpShowFreeSpc() override {}

    int process(CpController* cpController, CmdObject* cmd) override;

    static CpShowFreeSpc* createCp(uint16_t typeCode) { return cprow::create<CpShowFreeSpc>(typeCode); }
    static ArrayList<unsigned short>* getTokenIdList() { return cprow::tokenIdList<CpShowFreeSpc>(); }

    // Rows of every drive group, numbered from 1; the number appended.
    int getallfreespace(RaidManager* model, json::Array& rows);
    // Rows of the drive groups the command's drive-group options name; 0 without such options.
    int getFreeSpaceForDgs(RaidManager* model, json::Array& rows, KeyValueQuery& options);
    // Rows of the group at that index of the model's list, shown as DG index - epdGroupsBefore;
    // the number appended, or -1 when the group cannot be examined.
    int getfreespace(RaidManager* model, json::Array& rows, uint16_t index, uint16_t epdGroupsBefore);
    static std::string getFreeSpaceLegend();
    int setStatus(int status, const std::string& text);
};
