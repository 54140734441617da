// The get command of an IT-family adapter: one image read out of its flash into a file.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "base/ArrayList.h"
#include "dispatch/VWCliRootCp.h"

class CmdObject;
class CpController;

class ITGetImageCp : public VWCliRootCp {
public:
    // 0, -1 when the file cannot be written, or the library status of a failed upload.
    int process(CpController* cpController, CmdObject* cmd) override;

    // Size query and transfer of one image type into image; 0 or the library status (a
    // failure is reported at once).
    int uploadImage(CpController* cpController, uint8_t imageType, std::vector<uint8_t>* image);

    static ITGetImageCp* createCp(uint16_t typeCode) { return cprow::create<ITGetImageCp>(typeCode); }
    static ArrayList<unsigned short>* getTokenIdList() { return cprow::tokenIdList<ITGetImageCp>(); }
};
