// Selection of help rows by request words, registered processors and edition.
#include "commands/help/HelpFilter.h"

#include <unordered_set>

#include "command/TokenIds.h"

namespace {

const int32_t kOwnEditionFilter = 255;
const uint8_t kOwnOemId = 1;

}  // namespace

bool isHelpEntryHidden(const HelpEntry& entry, const HelpVisibility& visibility) {
    if (entry.cpId == 0) return false;
    if (!visibility.isProcessorRegistered(static_cast<uint16_t>(entry.cpId & 0xFFFF))) return true;
    if (entry.oemFilter == 0) return false;
    const bool ownEdition = visibility.isOemSupported(kOwnOemId);
    if (entry.oemFilter == kOwnEditionFilter && ownEdition) return visibility.buildOemFlag == 1;
    const bool accepted = visibility.isOemSupported(static_cast<uint8_t>(entry.oemFilter & 0xFF));
    return !(accepted && (!ownEdition || visibility.buildOemFlag == 1));
}

bool isHelpEntryMatching(const LinkedList<int>& words, const HelpEntry& entry) {
    for (LinkedList<int>::Iterator it = words.begin(); it != words.end(); ++it) {
        if (*it == TOKEN_ASTERIX) continue;
        if (!entry.tokenIds.contains(*it)) return false;
    }
    return true;
}

bool isHelpEntryShown(const LinkedList<int>& words, const HelpEntry& entry, const HelpVisibility& visibility) {
    return !isHelpEntryHidden(entry, visibility) && isHelpEntryMatching(words, entry);
}

uint32_t countShownHelpEntries(const HelpEntry* table, uint32_t count, const LinkedList<int>& words,
                               const HelpVisibility& visibility) {
    uint32_t shown = 0;
    for (uint32_t i = 0; i < count; ++i) {
        if (isHelpEntryShown(words, table[i], visibility)) ++shown;
    }
    return shown;
}

void promoteHelpWordsToVerbose(const HelpEntry* table, uint32_t count, LinkedList<int>& words,
                               const HelpVisibility& visibility) {
    // Without a syntax tag there is nothing to promote: the rows are not counted.
    LinkedList<int>::Iterator tag = words.begin();
    while (tag != words.end() && *tag != TOKEN_TAG_CMDSYTX) ++tag;
    if (tag == words.end()) return;
    if (countShownHelpEntries(table, count, distinctHelpWords(words), visibility) != 1) return;
    *tag = TOKEN_TAG_DETAILED;
}

bool isDetailedHelp(const LinkedList<int>& words) {
    for (LinkedList<int>::Iterator it = words.begin(); it != words.end(); ++it) {
        if (*it == TOKEN_TAG_DETAILED) return true;
    }
    return false;
}

LinkedList<int> distinctHelpWords(const LinkedList<int>& words) {
    LinkedList<int> distinct;
    std::unordered_set<int> seen;
    bool secondSyntaxTag = false;
    for (LinkedList<int>::Iterator it = words.begin(); it != words.end(); ++it) {
        if (seen.insert(*it).second) {
            distinct.pushBack(*it);
        } else if (*it == TOKEN_TAG_CMDSYTX && !secondSyntaxTag) {
            secondSyntaxTag = true;
            distinct.pushBack(*it);
        }
    }
    return distinct;
}
