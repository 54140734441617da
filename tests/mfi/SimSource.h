// The configuration source over the stand-in library: a fixture host per test, a controller
// reached through the program's provider, and the model built over RmDataMfi. The controller
// data is AdapterDataMfi, with planning answers fixed by the test.
#pragma once

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <memory>
#include <string>
#include <vector>

#include "access/QenSasHwrController.h"
#include "access/QxCtrlId.h"
#include "mfi/RmDataMfi.h"
#include "model/RaidManager.h"
#include "platform/LibraryFixture.h"

namespace simsrc {

using json = nlohmann::json;

// Fixture-host pieces in the simulated host's schema.
json drive(uint16_t id, uint8_t slot, const char* state = "unconfiguredGood", uint64_t blocks = 100000);
json array(uint16_t ref, std::vector<uint16_t> drives, uint64_t blocks = 99840, int missing = 0);
json ld(uint8_t targetId, uint8_t primary, std::vector<json> spans, uint8_t qualifier = 0);
json span(uint16_t arrayRef, uint64_t start, uint64_t blocks);
json spare(uint16_t id, std::vector<uint16_t> dedicatedTo = {});
// Controller 0, standard array layout unless told otherwise.
json raidController(std::vector<json> drives, std::vector<json> arrays = {}, std::vector<json> lds = {},
                    std::vector<json> spares = {}, uint16_t layout = 288);
json host(json controller, std::vector<json> faults = {});
// A fault rule for DCMDs of one opcode.
json dcmdFault(uint32_t opcode, uint32_t status, int count = -1);

// What the test adapter answers for the controller capabilities the VD data reads; reset
// before every test.
struct AdapterAnswers {
    uint32_t oem = 0;
    int32_t validationStatus = 0;
    uint8_t validates = 0;
    uint8_t extAllowedOps = 0;
    int32_t schedStatus = 0;
    uint8_t schedMode = 0;
    uint8_t r1eAsR10 = 0;
    uint8_t emulatedDrives = 0;
    uint8_t piSupported = 0;
    uint8_t haNodes = 1;
    uint8_t cacheBypass = 0;
    uint8_t forceEmulation = 0;
    uint8_t unmapVd = 0;
    uint8_t unmap = 0;
    uint8_t ssc = 0;
    // Drive mixing in a VD: HDDs with SSDs, SAS with SATA among HDDs, among SSDs.
    uint8_t hddSsdMix = 0;
    uint8_t hddIfaceMix = 0;
    uint8_t ssdIfaceMix = 0;
};
extern AdapterAnswers adapterAnswers;

// The source under test: the firmware's configuration source with the test's controller data.
class TestSource : public RmDataMfi {
public:
    using RmDataMfi::RmDataMfi;
    int32_t createAdapter(Adapter** out) override;
};

class SimSource : public LibraryFixture {
protected:
    void SetUp() override;
    void TearDown() override;

    // Starts the library on the host and builds the model's first snapshot.
    void start(const json& state);
    RaidManager* model();
    TestSource* source();
    // DCMD opcodes the trace shows since the last clear.
    std::vector<uint32_t> sent();
    size_t countSent(uint32_t opcode);
    // The data lengths of the commands of one opcode, in order.
    std::vector<uint32_t> lengths(uint32_t opcode);
    void clearTrace();
    // The platform sleeps of the test so far, in milliseconds (taking no time).
    std::vector<uint32_t> platformSleeps();

    QxCtrlId id{0};
    std::unique_ptr<QenSasHwrController> controller;
};

}  // namespace simsrc
