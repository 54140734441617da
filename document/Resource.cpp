// Resource-catalogue texts and the two word sets of its placeholders.
#include "document/Resource.h"

#include <cstring>

namespace {

// Holds the message texts and turns them into finished wording for one of two word sets.
// setTerminology picks the set by filling a table of current words; getTerm hands out a single
// word from it, and getMessage copies a catalogue row into the object's buffer and swaps each
// bracketed tag for its current word. A row's position is its message id, so a text inserted in
// the middle shifts the ids after it. One shared instance serves the program, so a change of set
// affects the messages built afterwards, not text already copied out.
const char* const kResourceTexts[Resource::kRows] = {
    "OK",
    "[STR_CTRL_OBJ] %d not found.",
    "No [STR_VD_OBJ]'s have been configured.",
    "[STR_DG_OBJ] not found.",
    "Add [STR_VD_OBJ] Succeeded.",
    "Add EPD Succeeded.",
    "Add JBOD Succeeded.",
    "Delete [STR_VD_OBJ] succeeded",
    "Delete EPD succeeded",
    "Delete JBOD succeeded",
    "Device state invalid.",
    "No Array found.",
    "No [STR_DG_OBJ] found.",
    "Array %d not found.",
    "[STR_DG_OBJ] %d not found.",
    "ArrayList not found for [STR_DG_OBJ] %d.",
    "Add [STR_VD_OBJ] Failed.",
    "First [STR_VD_OBJ] size cannot not be remaining",
    "Add EPD Failed.",
    "Add JBOD Failed.",
    "Delete [STR_VD_OBJ] failed",
    "Delete EPD failed",
    "Delete JBOD failed",
    "No support for auto physical drive selection.",
    "Some of the specified [STR_PD_OBJ]'s cannot be used for configuration in their current state.",
    "Failed to spinup some of the phisical drives.",
    "Cannot set a [STR_PD_OBJ] in Shielded state as [STR_OBJ_SPARE].",
    "Cannot set a Drive with different block size as [STR_OBJ_SPARE].",
    "[STR_CTRL_OBJ] has no Tiervane support.",
    "Memory allocation failed.",
    "Invalid [STR_VD_OBJ] Number.",
    "SSD Caching is not enabled for this [STR_VD_OBJ].",
    "[STR_VD_OBJ] is part of Cache pool",
    "SSD Caching is blocked for this [STR_VD_OBJ]",
    "Could not associate [STR_VD_OBJ] to cache pool",
    "Could not disassociate [STR_VD_OBJ] from cache pool",
    "[STR_VD_OBJ] name cannot be exceeded more than 15 characters",
    "Invalid RAID level specified for creating Tiervane [STR_VD_OBJ]",
    "Controller does not support ExclusiveAccess on a [STR_VD_OBJ]",
    "Controller does not support Cachebypass on a [STR_VD_OBJ] ",
    "Using SED drive for a non secured [STR_VD_OBJ]. Please use 'force' option to complete the operation.",
    "Controller does not support Power savings on [STR_VD_OBJ]",
    "Power savings level cannot be selected on per [STR_VD_OBJ] basis",
    "Insufficient space after specified ld",
    "[STR_VD_OBJ] creation failed",
    "Failed to communicate with the adapter.",
    "Could not get list of [STR_VD_OBJ]'s.",
    "[STR_VD_OBJ] bad block management is not enabled.",
    "Get [STR_VD_OBJ] BBM Log List Failed.",
    "Some of the specified [STR_VD_OBJ]s do not exist",
    "Some of the specified EPDs do not exist",
    "Some of the specified JBODs do not exist",
    "[STR_VD_OBJ] is not Tiervane",
    "DiscardCache not supported on [STR_VD_DET_OBJ]",
    "DiscardCache not supported on Tiervane [STR_VD_DET_OBJ]",
    "[STR_VD_OBJ] has OS/FS, use 'force' option",
    "EPD has OS/FS, use 'force' option",
    "JBOD has OS/FS, use 'force' option",
    "Show [STR_DG_OBJ] Succeeded",
    "Show [STR_DG_OBJ] Failed",
    "Some of the mentioned [STR_DG_OBJ]s do not exist",
    "Failed to communicate with the [STR_CTRL_OBJ].",
    "Online [STR_CTRL_OBJ] Reset Rate",
    "Set Drive JBOD",
    "Drive is JBOD with OS/FS! Use 'force' option to confirm.",
    "Drive is JBOD! Use 'force' option to confirm.",
    "Drive is not a JBOD.",
    "Set JBOD Security On",
    "Only one %s can be set as Boot Drive.",
    "Set %s Properties failed",
    "Invalid %s number",
    "Failed to get %s Prop",
    "Failed to set %s Prop",
    "No Offline SSCD or NO %s with blkdaccess",
    "Failed to set [STR_VD_OBJ] Property",
    "[STR_VD_OBJ] name cannot exceed 15 characters",
    "DS can not be set per %s",
    "Hide [STR_VD_OBJ] not allowed",
    "UnHide [STR_VD_OBJ] not allowed",
    "512E-Force Emulation is disabled on this [STR_CTRL_OBJ]..",
    "512E Emulation is disabled on this [STR_CTRL_OBJ].",
    "Invalid [STR_VD_OBJ] number",
    "Write policy change is not supported",
    "Failed to get [STR_CTRL_OBJ] Info",
    "Failed to get [STR_VD_OBJ] count",
    "Failed to get [STR_EPD_OBJ] count",
    "Failed to get [STR_VD_OBJ] information",
    "Failed to get [STR_EPD_OBJ] information",
    "Failed to get [STR_JBOD_OBJ] information",
    "This is not a [STR_VD_OBJ]",
    "Invalid [STR_VD_OBJ] number",
    "Invalid [STR_EPD_OBJ] number",
    "Invalid [STR_JBOD_OBJ] number",
    "Show [STR_VD_OBJ]-VF mapping Operation failed",
    "Show [STR_EPD_OBJ] mapping Operation failed",
    "Set [STR_VD_OBJ] VF Mapping",
    "[STR_VD_OBJ] VF mapping not present",
    "[STR_EPD_OBJ] VF mapping not present",
    "[STR_VD_OBJ] does not exist",
    "[STR_EPD_OBJ] does not exist",
    "Start [STR_VD_OBJ] Operation failed",
    "Start [STR_EPD_OBJ] Operation failed",
    "Start [STR_JBOD_OBJ] Operation failed",
    "Start [STR_VD_OBJ] Operation Success",
    "Start [STR_EPD_OBJ] Operation Success",
    "Start [STR_JBOD_OBJ] Operation Success",
    "Enable Security on [STR_JBOD_OBJ]",
    "Multiple [STR_VD_OBJ]'s specified",
    "Multiple [STR_EPD_OBJ]'s specified",
    "Multiple [STR_JBOD_OBJ]'s specified",
    "At least one drive in DG selected is secured by FDE. Use 'force' option to ignore.",
    "Pause [STR_VD_OBJ] Operation failed",
    "Pause [STR_EPD_OBJ] Operation failed",
    "Pause [STR_JBOD_OBJ] Operation failed",
    "Pause [STR_VD_OBJ] Operation Success",
    "Pause [STR_EPD_OBJ] Operation Success",
    "Pause [STR_JBOD_OBJ] Operation Success",
    "Failed to get [STR_VD_OBJ] operations information",
    "[STR_VD_OBJ] getId failed",
    "CC Number of [STR_VD_OBJ] completed",
    "[STR_CTRL_OBJ] does not support [STR_JBOD_OBJ]",
    "[STR_JBOD_OBJ] Write Cache",
    "[STR_CTRL_OBJ] does not support write cache for [STR_JBOD_OBJ]s",
    "[STR_CTRL_OBJ] does not support write verify during cache flush",
    "[STR_CTRL_OBJ] does not support Drive Failure Event Options",
};

// One row ties a tag to its word in either set. The row's index is also the Term value getTerm
// takes, so the rows must stay in the order of that enumeration.
struct Placeholder {
    const char* tag;
    const char* alternative;
    const char* standard;
};

// In replacement order; the last row has no placeholder text.
const Placeholder kPlaceholders[Resource::TERM_COUNT] = {
    {"[STR_CTRL_OBJ]", "Adapter", "Controller"},
    {"[STR_VD_OBJ]", "LD", "VD"},
    {"[STR_VD_DET_OBJ]", "Logical Drive", "Virtual Drive"},
    {"[STR_DG_OBJ]", "Array", "Drive Group"},
    {"[STR_DGS_OBJ]", "Arrays", "Drive Groups"},
    {"[STR_PD_OBJ]", "Drive", "PD"},
    {"[STR_RECON_OBJ]", "Transformation", "Reconstruction"},
    {"[STR_OBJ_SPARE]", "Spare", "Hot Spare"},
    {"[STR_JBOD_OBJ]", "JBOD", "JBOD"},
    {"[STR_OBJ_BBU]", "Energy Pack", "BBU"},
    {"[STR_OBJ_MIGRATE]", "Transformation", "Migrate"},
    {"[STR_OBJ_SPARE2]", "Spare", "HotSpare"},
    {"[STR_EPD_OBJ]", "EPD", "EPD"},
    {nullptr, "Data Integrity", "Data Protection"},
};

}  // namespace

// The instance is built on the first call, so code that runs early can ask for it without
// depending on the order in which static objects are initialised.
Resource* Resource::getInstance() {
    static Resource instance;
    return &instance;
}

// Selecting a set here fills the word table, so getTerm and getMessage have valid pointers even if
// nobody calls setTerminology first.
Resource::Resource() : setId(0) {
    memset(buffer, 0, sizeof buffer);
    setTerminology(0);
}

// Any value other than kAlternativeSet selects the standard words. The table is refilled in full
// each time, so words of the two sets never mix.
void Resource::setTerminology(int set) {
    setId = set;
    for (int i = 0; i < TERM_COUNT; ++i)
        words[i] = set == kAlternativeSet ? kPlaceholders[i].alternative : kPlaceholders[i].standard;
}

// A term out of range gives an empty string rather than null, so a caller can build a std::string
// from the result directly. The pointer refers to a string literal and stays valid after a later
// change of set, though it keeps the old word.
const char* Resource::getTerm(Term term) const {
    if (term < 0 || term >= TERM_COUNT) return "";
    return words[term];
}

// The result lives in the shared instance's buffer and is overwritten by the next call, so a
// caller that needs two messages at once must copy the first. Printf markers such as %d or %s pass
// through unfilled; supplying their values is left to the caller.
const char* Resource::getMessage(uint32_t id) {
    memset(buffer, 0, sizeof buffer);
    // An unknown id yields the empty string just cleared above, not null.
    if (id >= kRows) return buffer;
    // strncpy adds no terminator when it fills its limit; leaving out the last byte, zeroed above,
    // keeps the text terminated, and a longer text is cut.
    strncpy(buffer, kResourceTexts[id], sizeof buffer - 1);
    for (int i = 0; i < TERM_COUNT; ++i) {
        const char* tag = kPlaceholders[i].tag;
        // A row without a tag is reachable through getTerm only; strstr must not be given its null
        // pointer.
        if (tag == nullptr) continue;
        size_t tagLen = strlen(tag);
        size_t wordLen = strlen(words[i]);
        // Every word is shorter than its placeholder, so the text only shrinks.
        for (char* at = strstr(buffer, tag); at != nullptr; at = strstr(buffer, tag)) {
            // Closes the gap behind the word, with memmove because source and target overlap; the
            // extra byte carries the terminator. For "[STR_CTRL_OBJ] %d not found." with
            // "Controller", the tag is 14 characters and the word 10, so the 14 characters after
            // the tag and the terminator move left by 4, giving "Controller %d not found."
            memmove(at + wordLen, at + tagLen, strlen(at + tagLen) + 1);
            // Copies the word without a terminator, which would cut off the rest of the text. No
            // word contains a tag, so each pass removes one and the loop ends.
            memcpy(at, words[i], wordLen);
        }
    }
    return buffer;
}
