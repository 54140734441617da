/*
 * Composes JSON descriptions of a simulated RAID host, starts the library on one of them and wires
 * the model to a source whose adapter data gives test-controlled answers. A test builds pieces
 * with the free functions and joins them with host; start passes the text to the library, creates
 * the controller and asks RaidManager for the model. The creator registered in SetUp leaves the
 * source in a file-level pointer, which source() returns. The answers live in one global that
 * SetUp resets, so a test sets them after SetUp. What was sent is read back by parsing trace text.
 */
#include "mfi/SimSource.h"

#include <cstdio>
#include <cstring>
#include <fstream>

#include "firmware/CtrlInfo.h"
#include "mfi/AdapterDataMfi.h"
#include "mfi/MfiCommand.h"
#include "model/Adapter.h"
#include "model/RaidElementFactory.h"
#include "model/RaidModelCreators.h"

namespace simsrc {

namespace {

// Non-owning copy of the pointer the creator returns; nothing here deletes it, and TearDown clears
// it once the managers are released.
TestSource* current = nullptr;

RmData* createTestSource(Controller* controller) {
    current = new TestSource(controller);
    return current;
}

// Levels 0, 1, 5, 6 on one span; 10, 50, 60, 00 over 2 to 8 spans.
bool multiSpan(uint8_t level) { return level == 32 || level == 33 || level == 34 || level == 36; }

// Minimum per span, not per VD: 32, 33 and 34 share the minimum of 1, 5 and 6. Level 33 gives 3
// drives here and 2 spans from getMinSpanCount, so the smallest such VD has 6 drives. Level 36
// falls to the default of 1.
uint8_t minDrives(uint8_t level) {
    switch (level) {
        case 1:
        case 32:
            return 2;
        case 5:
        case 33:
            return 3;
        case 6:
        case 34:
            return 4;
        default:
            return 1;
    }
}

// The controller data object with the limits, planning rules and defaults of a plain
// controller in place of its own answers.
class SimAdapterData : public AdapterDataMfi {
public:
    explicit SimAdapterData(Controller* controller) : AdapterDataMfi(controller, nullptr) {}
    int32_t isSRL03Supported(uint8_t* out) override { return answer(out, 0); }
    int32_t isSlicingSupportedWithSpanning(uint8_t* out) override { return answer(out, 1); }
    int32_t isCtrlSelkoVastaRaid(uint8_t* out) override { return answer(out, 0); }
    // The info record has to be loaded before it is read, so a failed load returns its status and
    // leaves *out untouched. The limit is cut to a byte by answer; the 64 that raidController sets
    // fits.
    int32_t getMaxAllowedVd(uint8_t* out) override {
        int32_t status = getCtlrInfo();
        return status != 0 ? status : answer(out, ctrlInfoRecord()->maxLds);
    }
    int32_t getMaxLdPerArray(uint8_t* out) override { return answer(out, 16); }
    int32_t isSnapshotSupported(uint8_t* out) override {
        int32_t status = getCtlrInfo();
        return status != 0 ? status : answer(out, ctrlInfoBit(*ctrlInfoRecord(), kCtrlInfo_snapshotEnabled));
    }
    int32_t isSSCSupported(uint8_t* out) override { return answer(out, adapterAnswers.ssc); }
    int32_t isAllowHDDSSDMix(uint8_t* out) override { return answer(out, adapterAnswers.hddSsdMix); }
    int32_t isAllowSSDMixInLd(uint8_t* out) override { return answer(out, adapterAnswers.ssdIfaceMix); }
    int32_t isAllowMixInLd(uint8_t* out) override { return answer(out, adapterAnswers.hddIfaceMix); }
    int32_t getDefaultStrpSz(uint8_t* out) override { return answer(out, 7); }
    int32_t getDefaultCachePolicy(uint8_t* out) override { return answer(out, 1); }
    int32_t getDefaultRdPolicy(uint8_t* out) override { return answer(out, 2); }
    int32_t getDefaultWrPolicy(uint8_t* out) override { return answer(out, 1); }
    int32_t getDefaultWriteCacheBadBBU(uint8_t* out) override { return answer(out, 0); }
    int32_t getOem(uint32_t* out) override {
        *out = adapterAnswers.oem;
        return 0;
    }
    // A non-zero status is returned before *out is written, so the caller keeps whatever value it
    // had there.
    int32_t doesFWSupportAllowedOpValdation(uint8_t* out) override {
        if (adapterAnswers.validationStatus != 0) return adapterAnswers.validationStatus;
        return answer(out, adapterAnswers.validates);
    }
    // Unlike its neighbours this one has no out parameter: the flag itself is the return value,
    // not a status.
    int32_t isSupportExtLDAllowedOps() override { return adapterAnswers.extAllowedOps; }
    int32_t getCcSchedMode(uint8_t* out) override {
        if (adapterAnswers.schedStatus != 0) return adapterAnswers.schedStatus;
        return answer(out, adapterAnswers.schedMode);
    }
    int32_t isTreatR1EAsR10(uint8_t* out) override { return answer(out, adapterAnswers.r1eAsR10); }
    int32_t isSupportEmulatedDrives(uint8_t* out) override { return answer(out, adapterAnswers.emulatedDrives); }
    int32_t isPISupported(uint8_t* out) override { return answer(out, adapterAnswers.piSupported); }
    int32_t getMaxHANodes(uint8_t* out) override { return answer(out, adapterAnswers.haNodes); }
    int32_t isCbsupported(uint8_t* out) override { return answer(out, adapterAnswers.cacheBypass); }
    int32_t isForceEmulationSupported(uint8_t* out) override { return answer(out, adapterAnswers.forceEmulation); }
    int32_t isUnmapVDSupported(uint8_t* out) override { return answer(out, adapterAnswers.unmapVd); }
    int32_t getScsiUnmap(uint8_t* out) override { return answer(out, adapterAnswers.unmap); }
    int32_t isMultiSpanRaidLevel(uint8_t level) override { return multiSpan(level) ? 1 : 0; }
    int32_t getMinPdPerSpan(uint8_t* out, uint8_t level) override { return answer(out, minDrives(level)); }
    int32_t getMaxPdPerSpan(uint8_t* out, uint8_t) override { return answer(out, 32); }
    int32_t getMinSpanCount(uint8_t* out, uint8_t level) override { return answer(out, multiSpan(level) ? 2 : 1); }
    int32_t getMaxSpanCount(uint8_t* out, uint8_t level) override { return answer(out, multiSpan(level) ? 8 : 1); }

private:
    // Keeps the low 8 bits only, so 256 would be answered as 0; the status is always success.
    static int32_t answer(uint8_t* out, uint32_t value) {
        *out = static_cast<uint8_t>(value);
        return 0;
    }
};

}  // namespace

// Enclosure 252 must match the one raidController declares, whose 16 slots bound the slot number.
json drive(uint16_t id, uint8_t slot, const char* state, uint64_t blocks) {
    return {{"deviceId", id}, {"seqNum", 1},    {"enclosure", 252},     {"slot", slot},    {"interface", "SAS"},
            {"media", "HDD"}, {"state", state}, {"sizeBlocks", blocks}, {"blockSize", 512}};
}

// Missing drives come after the present ones, so their rows follow on: drives {0, 1} with one
// missing fill rows 0 and 1 and leave row 2 missing.
json array(uint16_t ref, std::vector<uint16_t> drives, uint64_t blocks, int missing) {
    json a = {{"ref", ref}, {"sizeBlocks", blocks}, {"drives", json::array()}};
    for (uint16_t d : drives) a["drives"].push_back({{"deviceId", d}});
    for (int i = 0; i < missing; ++i) a["drives"].push_back({{"missing", true}});
    return a;
}

json span(uint16_t arrayRef, uint64_t start, uint64_t blocks) {
    return {{"array", arrayRef}, {"startBlock", start}, {"blocks", blocks}};
}

// The target id is promoted to int by to_string, so id 5 gives "vd5" and not a control character.
json ld(uint8_t targetId, uint8_t primary, std::vector<json> spans, uint8_t qualifier) {
    return {{"targetId", targetId},
            {"seqNum", 1},
            {"name", "vd" + std::to_string(targetId)},
            {"raid", {{"primary", primary}, {"qualifier", qualifier}, {"secondary", 0}}},
            {"stripSize", 7},
            {"spans", spans}};
}

// Without dedicatedTo the spare is a global one, so the key is left out instead of being written
// as an empty list.
json spare(uint16_t id, std::vector<uint16_t> dedicatedTo) {
    json s = {{"deviceId", id}};
    if (!dedicatedTo.empty()) s["dedicatedTo"] = dedicatedTo;
    return s;
}

json raidController(std::vector<json> drives, std::vector<json> arrays, std::vector<json> lds, std::vector<json> spares,
                    uint16_t layout) {
    return {{"id", 0},
            {"profile", {{"arrayLayout", layout}, {"limits", {{"maxLds", 64}}}}},
            {"enclosures", {{{"deviceId", 252}, {"slots", 16}}}},
            {"drives", drives},
            {"arrays", arrays},
            {"logicalDrives", lds},
            {"spares", spares}};
}

// The inner braces wrap the controller in an array, which is why tests change it through
// ["controllers"][0]. The faults are an array even when empty, so more can be pushed later.
json host(json controller, std::vector<json> faults) { return {{"controllers", {controller}}, {"faults", faults}}; }

// A negative count leaves the key out, and the rule then applies to every matching call.
json dcmdFault(uint32_t opcode, uint32_t status, int count) {
    json f = {{"type", 6}, {"cmd", 3}, {"opcode", opcode}, {"status", status}};
    if (count >= 0) f["count"] = count;
    return f;
}

// The cast gives null both for no element and for one that is not an Adapter; either way *out is
// null and the answer is -1.
int32_t TestSource::createAdapter(Adapter** out) {
    RaidElement* element = RaidElementFactory::getInstance()->create(
        RaidElementFactory::kAdapter, new SimAdapterData(getMfiData()->getController()), getMfiData()->getController());
    *out = dynamic_cast<Adapter*>(element);
    return *out != nullptr ? 0 : -1;
}

// SimAdapterData reads these fields at each call, so a change made in mid-test shows in the next
// answer.
AdapterAnswers adapterAnswers;

void SimSource::SetUp() {
    adapterAnswers = AdapterAnswers();
    // Registration is per process, while SetUp runs for every test and is also called by hand
    // inside some; the flag keeps the creator from being added again.
    static bool wired = false;
    if (!wired) {
        addRmDataCreator(&createTestSource);
        wired = true;
    }
    LibraryFixture::SetUp();
    // The host's platform waits (the spin-up pause) take no time.
    std::ofstream(dir + "/driver.json") << R"({"adapters": [], "driver": {"sleepPerMille": 0}})";
    // The final 1 overwrites a value that is already set, so the path always belongs to this
    // test's directory.
    setenv("QXDRV_SIM_STATE", (dir + "/driver.json").c_str(), 1);
    setenv("QXDRV_SIM_TRACE", (dir + "/driver-trace.txt").c_str(), 1);
}

// The managers go first because they were obtained with the controller, which has to outlive them.
void SimSource::TearDown() {
    RaidManager::releaseAll();
    current = nullptr;
    controller.reset();
    LibraryFixture::TearDown();
    unsetenv("QXDRV_SIM_STATE");
    unsetenv("QXDRV_SIM_TRACE");
}

// Takes the number after the six characters of "sleep ", so "sleep 250" yields 250. A trace file
// that does not exist yields an empty list.
std::vector<uint32_t> SimSource::platformSleeps() {
    std::vector<uint32_t> sleeps;
    std::ifstream in(dir + "/driver-trace.txt");
    for (std::string line; std::getline(in, line);)
        if (line.compare(0, 6, "sleep ") == 0) sleeps.push_back(static_cast<uint32_t>(std::stoul(line.substr(6))));
    return sleeps;
}

// The library gets its state before the controller is created. Clearing the trace last leaves out
// whatever start itself sent, so tests count from their own first call. A failed assertion here
// returns from start only, not from the calling test.
void SimSource::start(const json& state) {
    startWith(state.dump());
    controller.reset(new QenSasHwrController(&id));
    controller->addDataProvider(dp.get());
    ASSERT_NE(nullptr, model());
    clearTrace();
}

RaidManager* SimSource::model() { return RaidManager::getInstance(controller.get()); }

// model() is called for its effect: the source exists only once a manager has been asked for.
TestSource* SimSource::source() {
    model();
    return current;
}

// Base 16 also accepts the 0x prefix, so "opcode=0x0000000A" yields 10. Lines without an opcode
// are skipped, and order and repeats are kept.
std::vector<uint32_t> SimSource::sent() {
    std::vector<uint32_t> opcodes;
    for (const std::string& line : trace()) {
        size_t at = line.find("opcode=");
        if (at != std::string::npos)
            opcodes.push_back(static_cast<uint32_t>(std::stoul(line.substr(at + 7), nullptr, 16)));
    }
    return opcodes;
}

size_t SimSource::countSent(uint32_t opcode) {
    size_t n = 0;
    for (uint32_t o : sent()) n += o == opcode;
    return n;
}

// The tag must match the trace's spelling exactly: 0x and eight upper-case digits, 17 characters
// that fit the buffer. The space in " len=" keeps a longer field name ending in "len" from
// matching.
std::vector<uint32_t> SimSource::lengths(uint32_t opcode) {
    std::vector<uint32_t> out;
    char tag[32];
    std::snprintf(tag, sizeof(tag), "opcode=0x%08X", opcode);
    for (const std::string& line : trace()) {
        size_t at = line.find(" len=");
        if (line.find(tag) != std::string::npos && at != std::string::npos)
            out.push_back(static_cast<uint32_t>(std::stoul(line.substr(at + 5))));
    }
    return out;
}

// The temporary stream opens, empties and closes the file within the statement.
void SimSource::clearTrace() { std::ofstream(dir + "/trace.txt", std::ios::trunc); }

}  // namespace simsrc
