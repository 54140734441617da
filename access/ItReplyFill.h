// Whether a reply of the IT-family libraries fills what it holds, judged from what the reply says
// it filled: a configuration page by its own header's length against the length its record asks
// for (within the record's room), a SCSI read by the transfer count the library leaves in the block against the length the
// answer gives itself, the drive list and the extended enclosure list by the size they give
// against the entries they count (at most the buffer). Records the library fills whole and gives
// no length of (controller information and properties, drive records, PCI and driver records, the
// fixed enclosure list, the emulated connector, phy and lane tables) are not judged.
#pragma once

#include <cstdint>
#include <vector>

#include "firmware/QxLibCmd.h"

class ItReplyCheck {
public:
    // Looks at the packet (may be null) before it is sent. parameterAt16: the library reads the
    // command's parameter byte at packet byte 16 (IR3), not 8 (IT).
    ItReplyCheck(const QxLibCmdParam* packet, bool parameterAt16);

    bool judged() const { return kind != Kind::None; }
    // A SCSI read of a drive.
    bool scsiRead() const { return kind == Kind::ScsiRead; }
    // A configuration page read: its type (an extended page's extended type) and number.
    bool pageRead(uint8_t* type, uint8_t* number) const;
    // After the library answered the packet with success: whether the reply fills what it holds.
    bool filled() const;
    // Gives the caller's data back as it was before the call.
    void restore() const;
    // "page", "SCSI read", "drive list" or "enclosure list", for the log.
    const char* name() const;

private:
    enum class Kind { None, Page, ScsiRead, DriveList, EnclosureList };

    Kind kind = Kind::None;
    uint8_t* data = nullptr;  // the bytes the reply lands in (a page record, a SCSI block, a list)
    std::vector<uint8_t> original;
    uint32_t need = 0;      // a page: the bytes its record asks for
    uint32_t asked = 0;     // a SCSI read: its data length
    uint32_t capacity = 0;  // a list: the caller's buffer
    bool extended = false;  // a page: an extended page
};
