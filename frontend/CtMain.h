// Program entry of the command-line front end.
#pragma once

class CtMain {
public:
    static int main(int argc, char** argv);
};
