// The simulated PSoC behind toolbox tool 3: its bootloader speaks the dialogue of
// firmware/PsocBoot.h on the channel address, the version read answers 8 bytes.
#include <cstring>
#include <string>
#include <vector>

#include "firmware/PsocBoot.h"
#include "platform/iocsim/Bytes.h"
#include "platform/iocsim/Flash.h"
#include "platform/simcore/StateFile.h"

namespace iocsim {

namespace {

enum : uint8_t { kActionRead = 0x01, kActionWrite = 0x02, kActionReserve = 0x10, kActionRelease = 0x11 };
const uint8_t kChannel[4] = {0xE1, 0x01, 0x6E, 0x00};
const uint8_t kVersion[4] = {0xE2, 0x01, 0x60, 0x00};
const uint16_t kIocBadField = 0x0007;
const uint16_t kIocInvalidState = 0x0008;

// Gives an empty vector for a missing member, a non-string and undecodable hex alike, so a caller
// sees no bytes rather than an error.
std::vector<uint8_t> hexBytes(const json& psoc, const char* member) {
    std::vector<uint8_t> out;
    if (!psoc.contains(member) || !psoc[member].is_string()) return out;
    const std::string& hex = psoc[member].get_ref<const std::string&>();
    out.assign(hex.size() / 2, 0);
    if (!simcore::fromHex(hex, out.data(), out.size())) out.clear();
    return out;
}

// Fills "apps" up to kApplications entries before indexing, so a state that lists none or too few
// still works. The index itself is not checked here; callers compare app with kApplications first.
// The reference points into psoc, so writes through it change the stored state.
json& application(json& psoc, uint32_t app) {
    if (!psoc.contains("apps") || !psoc["apps"].is_array()) psoc["apps"] = json::array();
    while (psoc["apps"].size() < psocboot::kApplications)
        psoc["apps"].push_back({{"valid", false}, {"active", false}, {"rows", json::object()}});
    return psoc["apps"][app];
}

// Frames the reply and parks it as hex in "answer", replacing an unread one; the host collects it
// with a later channel read. The frame uses the same "checkKind" that command() parses with, so
// both directions agree on the checksum.
void answer(json& psoc, uint8_t status, const std::vector<uint8_t>& payload) {
    uint8_t frame[300];
    const uint8_t kind = static_cast<uint8_t>(number(psoc, "checkKind", 0));
    const size_t n = psocboot::buildFrame(status, payload.data(), payload.size(), kind, frame, sizeof(frame));
    psoc["answer"] = simcore::toHex(frame, n);
}

// One command frame from the host.
void command(json& psoc, const uint8_t* data, size_t length) {
    uint8_t code = 0;
    const uint8_t* payload = nullptr;
    size_t n = 0;
    const uint8_t kind = static_cast<uint8_t>(number(psoc, "checkKind", 0));
    // A frame that does not parse is answered as such and changes nothing else in the state.
    if (!psocboot::parseFrame(data, length, kind, &code, &payload, &n)) return answer(psoc, psocboot::kBadFrame, {});
    if (code == psocboot::kEnter) {
        // "startFailures" counts down with each refused enter: with 2, the first two enters answer
        // busy and the third starts the bootloader.
        const uint64_t failures = number(psoc, "startFailures", 0);
        if (failures > 0) {
            psoc["startFailures"] = failures - 1;
            return answer(psoc, psocboot::kBusy, {});
        }
        psoc["started"] = true;
        // The silicon id fills bytes 0 to 3, the revision byte 4, and the version bytes 5 to 7
        // with the low byte first: 0x010203 goes out as 03 02 01.
        std::vector<uint8_t> a(psocboot::kEnterAnswer, 0);
        put32(a.data(), 0, static_cast<uint32_t>(number(psoc, "siliconId", 0)));
        a[4] = static_cast<uint8_t>(number(psoc, "siliconRev", 0));
        const uint32_t version = static_cast<uint32_t>(number(psoc, "bootloaderVersion", 0x010203));
        a[5] = static_cast<uint8_t>(version);
        a[6] = static_cast<uint8_t>(version >> 8);
        a[7] = static_cast<uint8_t>(version >> 16);
        return answer(psoc, psocboot::kOk, a);
    }
    // Until an enter has succeeded, every other command ends here, unknown codes included.
    if (!psoc.value("started", false)) return answer(psoc, psocboot::kNotStarted, {});
    // An empty payload yields kApplications, an index the range checks below refuse, so payload[0]
    // is not read when there is none. For kSendData the first byte is row data and app has no
    // meaning.
    const uint32_t app = n >= 1 ? payload[0] : psocboot::kApplications;
    switch (code) {
        case psocboot::kAppStatus: {
            if (app >= psocboot::kApplications) return answer(psoc, psocboot::kBadApp, {});
            json& a = application(psoc, app);
            return answer(
                psoc, psocboot::kOk,
                {static_cast<uint8_t>(a.value("valid", false)), static_cast<uint8_t>(a.value("active", false))});
        }
        case psocboot::kSendData: {
            // Pieces of a row gather in arrival order until a kProgramRow takes them, which lets a
            // row be longer than one frame.
            std::vector<uint8_t> buffer = hexBytes(psoc, "buffer");
            buffer.insert(buffer.end(), payload, payload + n);
            psoc["buffer"] = simcore::toHex(buffer.data(), buffer.size());
            return answer(psoc, psocboot::kOk, {});
        }
        case psocboot::kProgramRow: {
            // Payload bytes 0 to 4 are read as the application, the two parts of the row key and
            // the row's check byte; data starts at kRowHead. The length test must come first,
            // because those bytes are read without further checks.
            if (n < psocboot::kRowHead || app >= psocboot::kApplications) return answer(psoc, psocboot::kBadApp, {});
            json& a = application(psoc, app);
            // The running application is never written over.
            if (a.value("active", false)) return answer(psoc, psocboot::kBadApp, {});
            // The row is what kSendData gathered followed by the tail of this frame. The buffer is
            // dropped before the check, so a row that fails it has to be sent again from its first
            // piece, and the next row starts empty.
            std::vector<uint8_t> row = hexBytes(psoc, "buffer");
            psoc.erase("buffer");
            row.insert(row.end(), payload + psocboot::kRowHead, payload + n);
            if (psocboot::rowCheck(row.data(), row.size()) != payload[4])
                return answer(psoc, psocboot::kBadRowCheck, {});
            // "programming" remembers which application is being written. The first row for
            // another one discards its old rows and its valid mark, so an update broken off midway
            // leaves it invalid; later rows of the same application add to the set. 0xFF stands
            // for none in progress.
            if (number(psoc, "programming", 0xFF) != app) {
                psoc["programming"] = app;
                a["rows"] = json::object();
                a["valid"] = false;
            }
            char key[16];
            // Payload bytes 1 to 3 of 01 34 12 give the key "01:1234", the row number being low
            // byte first. Sending the same row twice replaces its entry.
            std::snprintf(key, sizeof(key), "%02x:%04x", payload[1], payload[2] | payload[3] << 8);
            // The check byte alone is kept; the row's data is not stored.
            a["rows"][key] = payload[4];
            return answer(psoc, psocboot::kOk, {});
        }
        case psocboot::kSetActive:
            if (app >= psocboot::kApplications) return answer(psoc, psocboot::kBadApp, {});
            // One pass sets the chosen application and clears the others, so exactly one is active
            // afterwards. That one is then closed to kProgramRow.
            for (uint32_t i = 0; i < psocboot::kApplications; ++i) application(psoc, i)["active"] = i == app;
            return answer(psoc, psocboot::kOk, {});
        case psocboot::kVerify: {
            if (app >= psocboot::kApplications) return answer(psoc, psocboot::kBadApp, {});
            json& a = application(psoc, app);
            // Verification passes when at least one row has been recorded, unless "verifyFails"
            // forces a failure. That member is not consumed, so it fails each verify while it is
            // set.
            const bool good = !psoc.value("verifyFails", false) && a.contains("rows") && !a["rows"].empty();
            a["valid"] = good;
            return answer(psoc, good ? psocboot::kOk : psocboot::kVerifyFailed, {});
        }
        case psocboot::kExit:
            psoc["started"] = false;
            // Forgetting the application in progress makes the first row of the next session clear
            // the old rows again, even for the same application.
            psoc.erase("programming");
            return answer(psoc, psocboot::kOk, {});
        default:
            return answer(psoc, psocboot::kBadCommand, {});
    }
}

}  // namespace

// Carries one exchange: the host reserves the channel, then alternates a write of a command frame
// with a read of its answer, and releases. The return value tells about the transport; what the
// bootloader itself thinks of a command is in the answer's status.
uint16_t twoWire(json& adapter, const Exchange& x, bool* changed) {
    // The fields read below reach up to frame byte 35, so a shorter frame must be refused before
    // any of them is touched.
    if (x.frameSize < 40) return kIocBadField;
    if (!adapter.contains("psoc") || !adapter["psoc"].is_object()) return kIocBadField;
    json& psoc = adapter["psoc"];
    const uint8_t action = x.frame[21];
    // Both lengths are low byte first: 0x10 then 0x01 means 272 bytes.
    const uint32_t tx = x.frame[24] | x.frame[25] << 8;
    const uint32_t rx = x.frame[26] | x.frame[27] << 8;
    const bool channel = std::memcmp(x.frame + 32, kChannel, 4) == 0;
    const bool version = std::memcmp(x.frame + 32, kVersion, 4) == 0;
    *changed = true;
    // The state already counts as changed at this point, for refused actions too.
    switch (action) {
        case kActionReserve:
            // The reservation is exclusive: a second reserve fails until a release.
            if (!channel || psoc.value("reserved", false)) return kIocInvalidState;
            psoc["reserved"] = true;
            return 0;
        case kActionRelease:
            if (!channel) return kIocBadField;
            psoc["reserved"] = false;
            // An unread answer is dropped so that the next holder does not read it. "started" and
            // "buffer" outlive the release; kExit is what ends the bootloader session.
            psoc.erase("answer");
            return 0;
        case kActionWrite:
            if (!channel || tx == 0 || x.dataOut == nullptr || x.dataOutSize < tx) return kIocBadField;
            if (!psoc.value("reserved", false)) return kIocInvalidState;
            // Succeeds even when the bootloader refuses the command, since the refusal is waiting
            // in "answer".
            command(psoc, x.dataOut, tx);
            return 0;
        case kActionRead: {
            if (rx == 0 || x.dataIn == nullptr || x.dataInSize < rx) return kIocBadField;
            std::vector<uint8_t> bytes;
            // The version read needs no reservation and can be repeated, unlike the channel read
            // below.
            if (version) {
                bytes = hexBytes(psoc, "version");
            } else if (channel) {
                if (!psoc.value("reserved", false)) return kIocInvalidState;
                bytes = hexBytes(psoc, "answer");
                // An answer can be read once; another read before the next command returns zeros,
                // as does a read with no command sent.
                psoc.erase("answer");
            } else {
                return kIocBadField;
            }
            // The whole requested length is defined: 8 stored bytes read with rx 16 are followed
            // by 8 zeros, and a longer answer is cut at rx.
            std::memset(x.dataIn, 0, rx);
            std::memcpy(x.dataIn, bytes.data(), bytes.size() < rx ? bytes.size() : rx);
            return 0;
        }
        default:
            return kIocBadField;
    }
}

}  // namespace iocsim
