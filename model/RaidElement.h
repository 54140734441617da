// Base of every model element: its controller and the data object it owns.
#pragma once

class Controller;
class RaidElementData;
class RaidElementId;

// Owns its data object (and through it the id); never the controller.
class RaidElement {
public:
    RaidElement(RaidElementData* data, Controller* controller) : controller(controller), data(data) {}
    virtual ~RaidElement();
    RaidElement(const RaidElement&) = delete;
    RaidElement& operator=(const RaidElement&) = delete;

    // The data object's id, not owned by the caller; null when the data has none.
    RaidElementId* getId() const;
    Controller* getController() const { return controller; }

private:
    Controller* controller;
    RaidElementData* data;
};
