// The frame of the logical-drive processors: a run whose printed status says "Failure" never
// exits 0.
#pragma once

#include <cstdint>
#include <string>

#include "base/ArrayList.h"
#include "dispatch/DriveListCp.h"

class CmdObject;
class CpController;
class KeyValueQuery;
class RaidManager;
class VirtualDisk;

// What a command addresses: virtual drives, or EPDs/JBODs, one list or all of them.
struct LdRequest {
    bool isVd = false;
    bool all = false;
    // No JBOD marker in the command: texts say "EPD" rather than "JBOD".
    bool epdWording = false;

    // "VD", "EPD" or "JBOD".
    const char* kindWord() const { return isVd ? "VD" : (epdWording ? "EPD" : "JBOD"); }
    // The option that carries the numbers.
    uint16_t numberToken() const;
    // The first of a catalogue triple (VD, EPD, JBOD wording).
    uint32_t pick(uint32_t vdMessage) const { return vdMessage + (isVd ? 0 : (epdWording ? 1 : 2)); }
};

// One position of a walk over the addressed logical drives.
struct LdEntry {
    enum Kind { NotConfigured, NotListed, Found } kind = NotListed;
    uint8_t targetId = 0;
    VirtualDisk* vd = nullptr;
};

// The logical-drive helpers every processor of the frame shares.
class LdCpBase : public DriveListCp {
public:
    // The drive's 8-bit target id (0xFF without an id).
    static uint8_t targetIdOf(VirtualDisk* vd);
    // The number of positions to walk: the named numbers, or with the all flag the count.
    static uint32_t walkLength(KeyValueQuery& options, const LdRequest& request, uint8_t ldCount);
    // Position i: with the all flag the i-th drive of the sorted list (none past its end),
    // else the i-th named number, checked against the configuration.
    static LdEntry resolve(RaidManager* model, ArrayList<VirtualDisk*>* sorted, KeyValueQuery& options,
                           const LdRequest& request, uint32_t i);
    // The firmware text of a code, or the fallback when it has none.
    std::string fwTextOr(int code, const std::string& fallback);
    // Before a run: the controller's model made the current one of the list helpers, and the
    // catalogue's words those of the controller's terminology.
    static void prepare(CpController* cp);
    json::Object* responseData() { return responseObject; }
    // The first drive of the list with that target id, or null.
    static VirtualDisk* findByTarget(ArrayList<VirtualDisk*>* list, uint8_t targetId);
    // A status row {"Ctrl", "VD", "Status", "ErrCd", "ErrMsg"}; members present keep their places.
    static void fillCtrlStatusRow(uint8_t ctrl, uint8_t targetId, int errorCode, const std::string& message,
                                  json::Object& row);
    // Records a result for the dispatcher's closing answer: an empty text becomes okText (code 0),
    // else the shared error text already recorded, the firmware text or failText; a firmware text
    // replaces a given one. Returns the code.
    int recordResult(int code, std::string text, const char* okText, const char* failText);
    // Appends a row of crtDtldStatusForLdOp.
    void addLdRow(const LdRequest& request, uint8_t number, const std::string& operation, int code,
                  const std::string& text);
};

// Cp's creator and id list come from its row of the processor table.
template <class Cp>
class LdCpFrame : public LdCpBase {
public:
    static VWCliRootCp* createCp(uint16_t typeCode) {
        return cprow::accepts<Cp>(typeCode) ? new Cp(typeCode) : nullptr;
    }
    static ArrayList<unsigned short>* getTokenIdList() { return cprow::tokenIdList<Cp>(); }

    int process(CpController* cp, CmdObject* cmd) final {
        prepare(cp);
        int result = run(cp, cmd);
        // A printed failure with a zero result would exit 0.
        if (result == 0 && answerPrinted && answerFailed) return 1;
        return result;
    }

protected:
    virtual int run(CpController* cp, CmdObject* cmd) = 0;
};
