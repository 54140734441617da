// Base of every element's data object: the controller it reads and the element's id.
#pragma once

class Controller;
class ControllerId;
class RaidElementId;

// Owns its id; the controller and its id belong to the controller manager.
class RaidElementData {
public:
    RaidElementData(Controller* controller, RaidElementId* id);
    virtual ~RaidElementData() = 0;
    RaidElementData(const RaidElementData&) = delete;
    RaidElementData& operator=(const RaidElementData&) = delete;

    RaidElementId* getId() const { return id; }
    Controller* getController() const { return controller; }
    ControllerId* getControllerId() const { return controllerId; }

private:
    Controller* controller;
    ControllerId* controllerId;
    RaidElementId* id;
};
