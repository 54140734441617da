// What the file service hands out; callers only pass it back.
#pragma once

class FileHandle {
public:
    virtual ~FileHandle() {}
};
