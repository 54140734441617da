// Waiting for the Enter key between pages of output.
#pragma once

class Keyboard {
public:
    static Keyboard* getInstance();
    virtual int waitForEnter() = 0;
    virtual ~Keyboard() {}
};
