// Which help rows a request selects: visibility by processor and edition, word matching,
// and the promotion of a single short match to its detailed rows.
#pragma once

#include <cstdint>
#include <functional>

#include "base/LinkedList.h"
#include "commands/help/HelpEntry.h"

// What the visibility test asks of the run: the processor registry and the edition.
struct HelpVisibility {
    std::function<bool(uint16_t cpId)> isProcessorRegistered;
    std::function<bool(uint8_t oemId)> isOemSupported;
    int buildOemFlag;  // the OEM-help switch
};

bool isHelpEntryHidden(const HelpEntry& entry, const HelpVisibility& visibility);

// Every word must be among the entry's ids; TOKEN_ASTERIX is skipped; no words match all.
bool isHelpEntryMatching(const LinkedList<int>& words, const HelpEntry& entry);

bool isHelpEntryShown(const LinkedList<int>& words, const HelpEntry& entry, const HelpVisibility& visibility);

uint32_t countShownHelpEntries(const HelpEntry* table, uint32_t count, const LinkedList<int>& words,
                               const HelpVisibility& visibility);

// With exactly one shown entry, the first TOKEN_TAG_CMDSYTX word becomes TOKEN_TAG_DETAILED.
void promoteHelpWordsToVerbose(const HelpEntry* table, uint32_t count, LinkedList<int>& words,
                               const HelpVisibility& visibility);

bool isDetailedHelp(const LinkedList<int>& words);

// The words with repeats dropped, first occurrences in order. Matching is a set test, so the
// distinct words select the same rows; a repeated TOKEN_TAG_CMDSYTX is kept once more, since
// promotion turns only the first one into TOKEN_TAG_DETAILED.
LinkedList<int> distinctHelpWords(const LinkedList<int>& words);
