// The foreign-configuration processor: /cx/fall show [all], import [preview] and del, each with
// an optional security key for drives locked by a foreign key. The summary also serves the
// controller reports, which create their own ForeignCp and call process_show.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "base/ArrayList.h"
#include "dispatch/DriveListCp.h"
#include "document/json/Json.h"

class Adapter;
class CmdObject;
class CpController;
class DiskGroup;
class KeyValueQuery;
class PhysicalDevice;
class RaidManager;
class RmCfg;

class ForeignCp : public DriveListCp {
public:
    ForeignCp();
    ~ForeignCp() override {}

    int process(CpController* cpController, CmdObject* cmd) override;

    static ForeignCp* createCp(uint16_t typeCode) { return cprow::create<ForeignCp>(typeCode); }
    static ArrayList<unsigned short>* getTokenIdList() { return cprow::tokenIdList<ForeignCp>(); }

    // The option check run before every command; 0 when the command may go on.
    int verifySettings(KeyValueQuery& options);
    // Records the command status; returns code.
    int setStatus(int code, const std::string& text);

    // The summary table into the shared response data (recount is always true). Without any
    // foreign configuration it adds nothing and returns the count query's status.
    int process_show(KeyValueQuery& options, bool recount);
    int process_show_all(KeyValueQuery& options);
    int process_preview(KeyValueQuery& options);
    int process_del(KeyValueQuery& options);
    int process_import(KeyValueQuery& options);

    // Longest security key the escrow record carries (104 bytes with its terminating zero).
    static const size_t kMaxKeyLength = 103;

private:
    // The model of the command's controller: the dispatcher's, else looked up.
    RaidManager* model();
    // Every foreign configuration merged, as an import would leave it (preview read).
    int readForeign(RmCfg** out);
    // The merged foreign configuration and its drive groups; the status recorded on failure.
    int readForeignGroups(std::unique_ptr<RmCfg>* cfg, ArrayList<DiskGroup*>** groups);
    // The size text of a block count with the drives' block size.
    static std::string sizeText(uint64_t blocks, uint16_t blockSize);
    std::string legacyLine(const std::string& legend);
    std::string totalLabel();
    // Appends the rows of the foreign spares (state "GHS") to rows. A spare whose record could not
    // be read shows no row and notes that read's status in *unread when it has none.
    void appendSpareRows(RmCfg* cfg, json::Object& row, json::Array& rows, int32_t* unread);
    // The report's table (and the VD table), its legend line and its totals.
    void storeForeignTable(const char* name, const json::Array& rows, const json::Array* vdRows,
                           const std::string& legend, int groups, int locked);
    // Whether a drive group holds a drive with a foreign configuration. A group no read member says
    // so of while a member's record could not be read cannot be told: it keeps its number (*number
    // counts it) and shows no row, and *unread takes that read's status when it has none.
    static bool isForeignGroup(DiskGroup* group, int* number, int32_t* unread);
    // Appends a row per drive locked by a foreign key; returns how many. A drive whose record could
    // not be read shows no row and notes that read's status in *unread when it has none.
    int appendLockedRows(json::Object& row, json::Array& rows, bool withDid, int32_t* unread);
    // Whether the drive's record could not be read; its status then goes to *unread when it has none.
    static bool unreadRecord(PhysicalDevice* pd, int32_t* unread);
    // Counts the drives locked by a foreign key into lockPDCnt; a drive whose record could not be
    // read is not counted, and the first such read's status goes to unreadLock.
    void countLockedDrives(RaidManager* m);

    bool securityEnabled;
    bool lockKeyFailed;
    bool lockKeyAssigned;
    uint8_t frnCfgCount;
    uint8_t lockPDCnt;
    int32_t unreadLock;  // the status of a drive record read that left a lock state unknown, or 0
    bool allForeign;
    bool piSupported;
    Adapter* adapter;  // the model's, never freed here
};
