// Texts of the legacy debug log.
#include "log/CmdToolDebugStrings.h"

#include "log/LegacyIdText.h"

namespace {

const LegacyIdText kDebugStrings[] = {
    {0x000, "Fatal error - cannot get CTM instance"},
    {0x001, "CTM instance created successfully"},
    {0x002, "Fatal error - cannot create a new tokenizer"},
    {0x003, "Created a new tokenizer successfully"},
    {0x004, "Parser has parsed token list successfully"},
    {0x005, "Get Instance of CpCtMgmt successfull"},
    {0x100, "tokenize() method called on Tokenizer "},
    {0x200, "Fatal error - cannot get Parser Factory Instance"},
    {0x201, "Parser Factory Instance get successfull"},
    {0x300, "Fatal error - failed to open file %s"},
    {0x301, "MFI opcode 0x%.8x returned with error code 0x%.8x"},
    {0x302, "Event Opcode: 0x%.8x, seqNum: %d, retCode: %d, Event Count: %d"},
};

}  // namespace

const char* CmdToolDebugStrings::get(uint16_t id) { return legacyLookUp(kDebugStrings, id); }
