// Parameter object that builds an MFI frame; base of every MFI kind.
#pragma once

#include "access/DpParams.h"
#include "access/MfiFrame.h"

class MfiDpParams : public DpParams {
public:
    MfiDpParams(void* dataBuffer, uint8_t frameCommand);
    // Length, flags and library words as given; kinds that compute them override the getters.
    MfiDpParams(void* dataBuffer, uint8_t frameCommand, uint32_t dataLength, uint16_t flags, uint16_t libShort,
                uint32_t libWord);
    ~MfiDpParams() override;
    MfiDpParams(const MfiDpParams&) = delete;
    MfiDpParams& operator=(const MfiDpParams&) = delete;

    virtual uint8_t getFrameCommand() const { return frameCommand; }
    virtual void buildFrame() = 0;
    virtual uint32_t getDataLength() const { return dataLength; }
    // Bit 0, and the direction in bits 3-4.
    virtual uint16_t getFrameFlags() const { return flags; }
    virtual uint32_t getLibWord() const { return libWord; }
    virtual uint16_t getLibShort() const { return libShort; }

    MfiFrame& getFrame() { return frame; }
    const MfiFrame& getFrame() const { return frame; }
    uint8_t getDirection() const;

    // Bytes the caller's data buffer really holds; 0 when the caller did not say, in which
    // case the buffer is taken to hold getDataLength() bytes.
    uint32_t getBufferSize() const { return bufferSize; }
    void setBufferSize(uint32_t size) { bufferSize = size; }

    // Set by the provider when a command that acts was taken by the controller but its one reply
    // did not fill what it holds: the send answered busy, the caller's buffer is as it gave it.
    bool actedShort() const { return acted; }
    void setActedShort(bool value) { acted = value; }

    // A read that a busy answer does not settle: the provider asks once more, as it does for a
    // short reply, and sends it twice at most.
    bool askAgainIfBusy() const { return askAgain; }
    void setAskAgainIfBusy(bool value) { askAgain = value; }

protected:
    // The frame of a DCMD or driver command (command 5): length from slot 5, flags from slot 6.
    void buildDcmdFrame(uint32_t opcode, const uint32_t mbox[3], uint8_t sgeCount);

    uint32_t dataLength;
    uint16_t flags;
    uint16_t libShort;
    uint32_t libWord;

private:
    uint8_t frameCommand;
    MfiFrame frame;
    uint32_t bufferSize;
    bool acted = false;
    bool askAgain = false;
};
