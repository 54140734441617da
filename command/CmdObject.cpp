// A parsed command of the main grammar: verb, processor id, run settings and options.
#include "command/CmdObject.h"

#include <utility>
#include <vector>

CmdObject* g_currentCmdObject = nullptr;
LinkedList<KeyValue*>* g_currentKeyValueList = nullptr;

// The KeyValue objects added through addOption, shared by a command and its copies.
struct CmdObject::OptionOwner {
    std::vector<std::unique_ptr<KeyValue>> options;
};

CmdObject::CmdObject()
    : ParsedObject(kNoVerb, kNoController),
      objectKind(0),
      subTokenId(0),
      keyValueList(new LinkedList<KeyValue*>()),
      outputFormat(kOutputText),
      pageLength(0),
      optionOwner(std::make_shared<OptionOwner>()) {}

CmdObject::CmdObject(const CmdObject& source, int ctrlIndex) : CmdObject() {
    newSyntax = source.newSyntax ? 1 : 0;
    outputFormat = source.outputFormat;
    subTokenId = source.subTokenId;
    objectKind = source.objectKind;
    tokenId = source.tokenId;
    this->ctrlIndex = static_cast<uint8_t>(ctrlIndex);
    optionOwner = source.optionOwner;
    for (auto it = source.keyValueList->begin(); it != source.keyValueList->end(); ++it) keyValueList->add(*it);
    pageLength = 0;
}

CmdObject::~CmdObject() {
    if (g_currentKeyValueList == keyValueList.get()) g_currentKeyValueList = nullptr;
    if (g_currentCmdObject == this) g_currentCmdObject = nullptr;
}

void CmdObject::addOption(std::unique_ptr<KeyValue> option) {
    keyValueList->add(option.get());
    optionOwner->options.push_back(std::move(option));
}
