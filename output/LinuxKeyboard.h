// The keyboard over standard input.
#pragma once

#include "output/Keyboard.h"

class LinuxKeyboard : public Keyboard {
public:
    int waitForEnter() override;
};
