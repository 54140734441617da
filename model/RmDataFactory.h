// Makes a controller's configuration data source through registered creator functors.
#pragma once

#include "base/ArrayList.h"
#include "base/CBFunctor.h"

class Controller;
class RmData;

class RmDataFactory {
public:
    // A creator returns a new data source for the controller, or null.
    typedef CBFunctor1wRet<Controller*, RmData*> Creator;

    static RmDataFactory* getInstance();
    virtual ~RmDataFactory() {}
    void registerCreator(const Creator& creator) {
        if (!creator.isEmpty()) creators.add(creator);
    }
    // The first creator that answers, in registration order; null when none does.
    virtual RmData* create(Controller* controller);

private:
    RmDataFactory() : creators(4) {}
    ArrayList<Creator> creators;
};
