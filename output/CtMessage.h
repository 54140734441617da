// Console messages by id: look-up, printing through the console printer, writing to files.
#pragma once

#include <cstdint>
#include <string>

#include "base/FileIO.h"
#include "output/ConsoleCatalogue.h"

class CtMessage {
public:
    explicit CtMessage(uint32_t id) : id(id) {}
    virtual ~CtMessage() {}
    // The catalogue text of the id; empty when the id has no row.
    const std::string& getText();
    uint32_t getId() const { return id; }

private:
    uint32_t id;
    std::string text;
};

// Formats message id with the arguments (at most 2,047 characters) and prints it
// through the console printer; the exit-code line also writes out the log copy.
void printMessage(uint32_t id, ...);
// Message id formatted with the arguments (at most 2,047 characters); empty when the id has no row.
std::string messageText(uint32_t id, ...);
// Writes message id, formatted (at most 1,023 characters), to the file; -1 when the write failed.
int fprintMessage(FileHandle* handle, uint32_t id, ...);
// Description of a command-status code: the status-description table or "None".
std::string getCtErrorDescription(int code);
