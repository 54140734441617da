// A parsed command of the main grammar: verb, processor id, run settings and options.
#include "frontend/model/CmdObject.h"

CmdObject* g_currentCmdObject = nullptr;
LinkedList<KeyValue*>* g_currentKeyValueList = nullptr;

CmdObject::CmdObject()
    : ParsedObject(kNoVerb, kNoController),
      objectKind(0),
      subTokenId(0),
      keyValueList(new LinkedList<KeyValue*>()),
      outputFormat(kOutputText),
      pageLength(0),
      ownedOptions(std::make_shared<std::vector<std::unique_ptr<KeyValue>>>()) {}

CmdObject::CmdObject(const CmdObject& source, int ctrlIndex) : CmdObject() {
    newSyntax = source.newSyntax ? 1 : 0;
    outputFormat = source.outputFormat;
    subTokenId = source.subTokenId;
    objectKind = source.objectKind;
    tokenId = source.tokenId;
    this->ctrlIndex = static_cast<uint8_t>(ctrlIndex);
    for (auto it = source.keyValueList->begin(); it != source.keyValueList->end(); ++it) keyValueList->add(*it);
    pageLength = 0;
    ownedOptions = source.ownedOptions;
}

void CmdObject::addOwnedOption(std::unique_ptr<KeyValue> option) {
    keyValueList->add(option.get());
    ownedOptions->push_back(std::move(option));
}

CmdObject::~CmdObject() {
    if (g_currentKeyValueList == keyValueList.get()) g_currentKeyValueList = nullptr;
    if (g_currentCmdObject == this) g_currentCmdObject = nullptr;
}
