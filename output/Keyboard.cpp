// The keyboard singleton and its wait over standard input.
#include "output/Keyboard.h"

#include "output/LinuxKeyboard.h"

#include <cstdio>

Keyboard* Keyboard::getInstance() {
    static LinuxKeyboard instance;
    return &instance;
}

int LinuxKeyboard::waitForEnter() {
    puts("Press Enter to continue");
    fflush(stdout);
    return getchar();
}
