// Owner of every detect registry; deletes them at exit.
#pragma once

#include "base/ArrayList.h"

class ControllerDetectMethodList;

class ControllerDetectMethodListContainer {
public:
    static ControllerDetectMethodListContainer* getInstance();
    virtual ~ControllerDetectMethodListContainer();
    void add(ControllerDetectMethodList* list) { lists.add(list); }
    uint16_t getCount() const { return lists.getCount(); }

private:
    ControllerDetectMethodListContainer() : lists(4) {}
    ArrayList<ControllerDetectMethodList*> lists;
};
