// Makes a controller's configuration data source through registered creator functions.
#pragma once

#include <vector>

class Controller;
class RmData;

class RmDataFactory {
public:
    typedef RmData* (*Creator)(Controller*);

    static RmDataFactory* getInstance();
    virtual ~RmDataFactory() {}
    void registerCreator(Creator creator) {
        if (creator) creators.push_back(creator);
    }
    // The first creator that answers, in registration order; null when none does.
    virtual RmData* create(Controller* controller);

private:
    std::vector<Creator> creators;
};
