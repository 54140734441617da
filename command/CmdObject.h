// A parsed command of the main grammar: verb, processor id, run settings and options.
#pragma once

#include <cstdint>
#include <memory>

#include "base/LinkedList.h"
#include "command/KeyValue.h"
#include "command/ParsedObject.h"

class CmdObject : public ParsedObject {
public:
    static const int kOutputJson = 1;
    static const int kOutputText = 2;
    // Object kinds: a controller operand, the add-hot-spare form, a command without a controller query.
    static const int32_t kKindController = 1;
    static const int32_t kKindAddHotSpare = 6;
    static const int32_t kKindNoControllerQuery = 8;

    CmdObject();
    // Copy for one controller: shares the source's KeyValue objects, page length 0. The
    // options the command owns are freed with the last of it and its copies.
    CmdObject(const CmdObject& source, int ctrlIndex);
    CmdObject(const CmdObject&) = delete;
    CmdObject& operator=(const CmdObject&) = delete;
    ~CmdObject() override;

    ParsedObject* create() override { return new CmdObject(); }

    void setTokenId(uint16_t verb) { tokenId = verb; }
    void setSubTokenId(uint16_t id) { subTokenId = id; }
    void setObjectKind(int32_t kind) { objectKind = kind; }
    void setOutputFormat(int32_t format) { outputFormat = format; }
    void setPageLength(int32_t lines) { pageLength = lines; }
    void setNewSyntax(int flag) { newSyntax = flag ? 1 : 0; }

    int32_t getObjectKind() const { return objectKind; }
    uint16_t getSubTokenId() const { return subTokenId; }
    int32_t getOutputFormat() const { return outputFormat; }
    int32_t getPageLength() const { return pageLength; }
    LinkedList<KeyValue*>* getKeyValueList() const { return keyValueList.get(); }
    // Appends an option the command owns; options added to the list directly stay the caller's.
    void addOption(std::unique_ptr<KeyValue> option);

private:
    struct OptionOwner;

    int32_t objectKind;
    uint16_t subTokenId;
    std::unique_ptr<LinkedList<KeyValue*>> keyValueList;
    int32_t outputFormat;
    int32_t pageLength;
    std::shared_ptr<OptionOwner> optionOwner;
};

// The command that the running parse fills, and its option list.
extern CmdObject* g_currentCmdObject;
extern LinkedList<KeyValue*>* g_currentKeyValueList;
