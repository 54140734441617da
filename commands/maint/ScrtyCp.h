// /cx set|delete|compare securitykey: the drive-security lock key, typed or from a key token file.
// Key material is never logged; the texts are cleared when a command ends.
#pragma once

#include <cstdint>
#include <string>

#include "base/ArrayList.h"
#include "dispatch/VWCliRootCp.h"

class Adapter;
class CmdObject;
class CpController;

class ScrtyCp : public VWCliRootCp {
public:
    static ScrtyCp* createCp(uint16_t typeCode) { return cprow::create<ScrtyCp>(typeCode); }
    static ArrayList<unsigned short>* getTokenIdList() { return cprow::tokenIdList<ScrtyCp>(); }

    int process(CpController* controller, CmdObject* cmd) override;

    // 8 to 32 characters with a digit, a lower-case and an upper-case letter and a special
    // character (codes 33-47, 58-64, 91-96, 123-126); label only names the text in the log.
    static bool validatePasswordStrength(const std::string& text, const char* label);
    // 0 when the key settings may be sent, -1 otherwise.
    int commonCrtChgSecurityKey(CmdObject* cmd, uint8_t oemId);
    // Reads the key token file into the key settings; 0, or -1 after the error answer.
    // Refuses a token file that is no regular file, is empty or too large, before the controller is
    // asked anything; 0 or -1 (answered).
    int checkTokenFile(const std::string& path);
    int processTokenFile(const std::string& path, bool isCompare);
    void addResultRow(uint8_t ctrlIndex, int status, const char* method, const std::string& text,
                      json::Object& row) const;

    // The key settings of the run (cleared at the end of every command).
    static std::string securityKey, oldSecurityKey, passPhrase, keyId;
    static void clearKeySettings();

private:
    int handleChangeSecurityKey(Adapter* adapter);
    int runSet(Adapter* adapter, CmdObject* cmd, uint8_t oemId, uint8_t index);
    int runDelete(Adapter* adapter, uint8_t index);
    int runCompare(Adapter* adapter, uint8_t index);
    // A refusal row among the failure rows, printed at once; returns result.
    int refuse(uint8_t index, int status, const char* method, const char* text, int result);
    int finish(int result);

    json::Array failures, successes;
};
