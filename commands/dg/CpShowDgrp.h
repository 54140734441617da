// The drive-group show processor: /cx/dN show [all] (topology, with all its VDs, drives and free
// space), /cx/dall show cc|tiervane (SSD-cache view) and /cx/dN show mirror (mirror view).
#pragma once

#include <cstdint>
#include <string>

#include "base/ArrayList.h"
#include "dispatch/DriveListCp.h"
#include "document/json/Json.h"

class CmdObject;
class CpController;
class DiskGroup;
class KeyValueQuery;

class CpShowDgrp : public DriveListCp {
public:
    CpShowDgrp() {}
    ~CpShowDgrp() override {}

    int process(CpController* cpController, CmdObject* cmd) override;

    static CpShowDgrp* createCp(uint16_t typeCode) { return cprow::create<CpShowDgrp>(typeCode); }
    static ArrayList<unsigned short>* getTokenIdList() { return cprow::tokenIdList<CpShowDgrp>(); }

    int process_cc(CpController* cpController, ArrayList<DiskGroup*>* listed);
    int process_mirror(CpController* cpController, KeyValueQuery& options, ArrayList<DiskGroup*>* listed);
    int setStatus(int status, const std::string& text);

private:
    int showTopology(KeyValueQuery& options, ArrayList<DiskGroup*>* listed, uint16_t controllerType);
    // The VD, drive and free-space tables of "show all"; the status of the first read a row was
    // left out for, else 0.
    int32_t addAllMembers(KeyValueQuery& options, json::Object& report, uint16_t controllerType);
    // The answer of a view that left out rows for a read that failed: a status row with it.
    int failedRead(int32_t status);
    // A not-found row per drive-group number at or beyond the listed count; true when any.
    bool addNotFoundRows(KeyValueQuery& options, uint16_t listedCount);
    void storeReport(const json::Object& report, bool always);

    uint32_t oem = 0;
};
