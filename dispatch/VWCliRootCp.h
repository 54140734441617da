// The base of every concrete processor and the processor of the ordinary verbs: the
// command context, the shared answer containers and the "Command Status" envelope.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "base/ArrayList.h"
#include "dispatch/CommandProcessor.h"
#include "dispatch/CpRow.h"
#include "document/json/Json.h"

class RaidManager;

class VWCliRootCp : public CommandProcessor {
public:
    VWCliRootCp();
    ~VWCliRootCp() override {}

    // Finds the processor of the command's processor id for the wrapper's type, runs it
    // and prints its answer. Negative processor results become 255, and so does a result
    // of 0 behind an answer that reports a failure.
    int process(CpController* cpController, CmdObject* cmd) override;
    // A flat status answer; text is cut to 99 characters. Returns -1.
    virtual int printError(int retCode, int adpId, const char* text);

    static VWCliRootCp* createCp(uint16_t typeCode) { return cprow::create<VWCliRootCp>(typeCode); }
    static ArrayList<unsigned short>* getTokenIdList() { return cprow::tokenIdList<VWCliRootCp>(); }

    void setError(int code, const std::string& text);
    uint8_t getCurrentCtrlId() const { return currentCtrlIndex; }
    void setCurrentController(CpController* cpController);

    // Prints the answer of the current command once; returns retCode unchanged.
    int handleOuput(int retCode, const std::string& errorText);
    // handleOuput with a text written for the console: under J as one line (asOneLine).
    int handleConsoleText(int retCode, const std::string& text);
    // Ends the command on a failure told by one line on standard error, in either mode: in text
    // mode that line is the whole answer, in JSON mode the document carries it, without its line
    // end, as the description. Returns retCode unchanged.
    int failOnStandardError(int retCode, const std::string& line);
    int BuildJsonResponse(int retCode, const std::string& text, const json::Object& objectInfo, json::Object& out);
    int BuildnPrntJsonResponse(int retCode, const std::string& text, const json::Object& objectInfo, json::Object& out);
    // The firmware status text of statCode into buffer; "-" for 0 and codes above 254.
    // A code without a text leaves the buffer as it was.
    void getFWErrorMsg(unsigned statCode, char* buffer, size_t size);
    // Prints an answer and closes the output file, so the next answer appends to it. While a
    // processor runs its first answer is held and printed when the processor returns: a result
    // of 250 (busy) makes the busy text that answer's description.
    void printJson(json::Object&& answer);

    // The command context, reset before each processor runs.
    static uint8_t currentCtrlIndex;
    static bool noControllerQuery;
    static RaidManager* currentRaidManager;
    static CpController* currentCpController;
    static bool answerPrinted;
    static int lastErrorCode;
    static bool showDetailedStatus;
    // The printed answer's status said "Failure".
    static bool answerFailed;

    // The result that agrees with the answer already printed: 0 after a success, -1 after a failure.
    static int printedResult() { return answerFailed ? -1 : 0; }

    // Resets the context and empties the shared containers.
    static void startCommandContext();

protected:
    // Shared by every processor object: what one processor fills, handleOuput prints.
    json::Array* detailedStatusRows;
    json::Array* responseArray;
    json::Object* responseObject;
    std::string* errorText;
    std::string* operationName;
    void* itDriveTable;
    int enclNotFound;
};
