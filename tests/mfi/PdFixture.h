// Drive data objects over a scripted controller: every command they send is recorded (kind,
// opcode, mailbox, CDB or FIS, data written), drive-info records and pass-through replies come
// from the script, and the model around them is a small fake (adapter answers, drives by id).
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "access/DataProvider.h"
#include "access/DcdbMfiDpParams.h"
#include "access/DcmdMfiDpParams.h"
#include "access/NvmeMfiDpParams.h"
#include "access/QenSasHwrController.h"
#include "access/QxCtrlId.h"
#include "access/StpMfiDpParams.h"
#include "firmware/DcmdOpcodes.h"
#include "firmware/Enclosure.h"
#include "firmware/PdInfo.h"
#include "mfi/PdDataMfi.h"
#include "mfi/PdIdMfi.h"
#include "mfi/RmDataStub.h"
#include "model/Adapter.h"
#include "model/DataStubs.h"
#include "model/PhysicalDevice.h"
#include "model/RaidManager.h"
#include "model/RmData.h"
#include "model/RmDataFactory.h"

namespace pdtest {

struct Sent {
    uint8_t kind = 0;
    uint32_t opcode = 0;
    uint8_t mbox[12] = {};
    std::vector<uint8_t> cdb;  // SCSI CDB, or the FIS of an STP command
    std::vector<uint8_t> written;
    uint32_t length = 0;
};

// Answers one pass-through to a target: fills `data` (`length` bytes) and returns the status.
using PassThru =
    std::function<int32_t(uint8_t target, const std::vector<uint8_t>& cdb, uint8_t* data, uint32_t length)>;

class ScriptedProvider : public DataProvider {
public:
    bool canHandle(uint8_t) override { return true; }
    int32_t process(DpParams& params) override;

    std::map<uint16_t, _VX_PD_INFO> drives;
    std::map<uint32_t, std::vector<int32_t>> statuses;  // per opcode, used in turn (the last repeats)
    std::map<uint32_t, std::vector<uint8_t>> replies;   // per opcode, copied into read data
    PassThru scsi, ata, nvme;
    std::vector<Sent> sent;

    size_t count(uint32_t opcode) const;
    const Sent* last(uint32_t opcode) const;
};

struct AdapterAnswers {
    uint16_t revertible = 1;
    uint8_t validates = 0;
    uint8_t enclEnum = 1;
    uint8_t partnerIds = 0;
    uint8_t connectors = 4;
    int32_t moreThan8 = 1;
    int32_t moreThan16 = 0;
    uint8_t autoPdCache = 0;
    uint8_t tempSupported = 1;
    std::map<uint8_t, std::string> connectorNames;  // index -> name
    // Phys: port number and connector index of each phy.
    std::vector<std::pair<uint8_t, uint8_t>> phys;
};

class FakeAdapterData : public fake::AdapterDataStub {
public:
    FakeAdapterData(Controller* c, AdapterAnswers* a) : AdapterDataStub(c, new PhysicalDeviceIdStub), a(a) {}
    int32_t getRevertibleHotSparesState(uint16_t* out) override { return put(out, a->revertible); }
    int32_t doesFWSupportAllowedOpValdation(uint8_t* out) override { return put(out, a->validates); }
    int32_t isEnclEnumSupported(uint8_t* out) override { return put(out, a->enclEnum); }
    int32_t isEnclPartnerDevIdSupported(uint8_t* out) override { return put(out, a->partnerIds); }
    int32_t getConnectorCount(uint8_t* out) override { return put(out, a->connectors); }
    int32_t getConnectorName(uint8_t index, std::string* out) override {
        auto it = a->connectorNames.find(index);
        if (it == a->connectorNames.end()) return -1;
        *out = it->second;
        return 0;
    }
    // A negative answer is a failing query; otherwise the flag.
    int32_t moreThan8Phys(uint8_t* out) override { return flagAnswer(a->moreThan8, out); }
    int32_t moreThan16Phys(uint8_t* out) override { return flagAnswer(a->moreThan16, out); }
    static int32_t flagAnswer(int32_t answer, uint8_t* out) {
        if (answer < 0) return answer;
        *out = answer != 0 ? 1 : 0;
        return 0;
    }
    int32_t getPhyCount(uint32_t* out) override { return put(out, static_cast<uint32_t>(a->phys.size())); }
    int32_t getSASPortNumber(uint8_t phy, uint32_t* out) override { return put(out, uint32_t(a->phys[phy].first)); }
    int32_t getSASPortNumberValid(uint8_t, uint32_t* out) override { return put(out, 1u); }
    int32_t getConnectorIndex(uint8_t phy, uint8_t* out) override { return put(out, a->phys[phy].second); }
    int32_t getAutoPDCache(uint8_t* out) override { return put(out, a->autoPdCache); }
    int32_t isEnhancedRaid1Esupported(uint8_t* out) override { return put(out, uint8_t(0)); }
    int32_t isSupportEnclExt() override { return 0; }
    int32_t isNvmeWidthsSupported() override { return 1; }
    int32_t isPDTempSupported(uint8_t* out) override { return put(out, a->tempSupported); }
    int32_t isEstimatedLifeSupported(uint8_t* out) override { return put(out, uint8_t(1)); }
    int32_t isCtrlSelkoVastaRaid(uint8_t* out) override { return put(out, uint8_t(0)); }
    int32_t isNCQSupported() override { return 1; }
    int32_t isWCESupported() override { return 1; }
    int32_t isUnmapVDSupported(uint8_t* out) override { return put(out, uint8_t(1)); }
    int32_t getScsiUnmap(uint8_t* out) override { return put(out, uint8_t(0)); }

private:
    class PhysicalDeviceIdStub : public RaidElementId {};
    template <typename T>
    static int32_t put(T* out, T v) {
        *out = v;
        return 0;
    }
    AdapterAnswers* a;
};

// The classic enclosure list the source answers with, and each enclosure's partner id.
struct EnclosureScript {
    std::vector<VX_ENCL_ENTRY> entries;
    std::map<uint16_t, uint16_t> partners;
};

// The model's source: the adapter above, the drives of the test by device id, the enclosures.
class FakeSource : public RmDataStub {
public:
    FakeSource(Controller* c, AdapterAnswers* a, std::map<uint16_t, PhysicalDevice*>* pds, EnclosureScript* e)
        : controller(c), answers(a), pds(pds), enclosures(e) {}
    int32_t getEnclListInfo(void* buffer) override {
        VX_ENCL_LIST* list = static_cast<VX_ENCL_LIST*>(buffer);
        std::memset(list, 0, sizeof(*list));
        list->count = static_cast<uint32_t>(enclosures->entries.size());
        for (size_t i = 0; i < enclosures->entries.size() && i < kMaxClassicEnclosures; ++i)
            list->encl[i] = enclosures->entries[i];
        return 0;
    }
    int32_t getEnclPDInfo(uint16_t id, void* buffer) override {
        _VX_PD_INFO* r = static_cast<_VX_PD_INFO*>(buffer);
        std::memset(r, 0, sizeof(*r));
        r->deviceId = id;
        auto it = enclosures->partners.find(id);
        r->enclPartnerDeviceId = it != enclosures->partners.end() ? it->second : 0xFFFF;
        return 0;
    }
    int32_t initialize() override { return 0; }
    int32_t createAdapter(Adapter** out) override {
        *out = new Adapter(new FakeAdapterData(controller, answers), controller);
        return 0;
    }
    PhysicalDevice* getPd(uint16_t id) override {
        auto it = pds->find(id);
        return it == pds->end() ? nullptr : it->second;
    }

private:
    Controller* controller;
    AdapterAnswers* answers;
    std::map<uint16_t, PhysicalDevice*>* pds;
    EnclosureScript* enclosures;
};

// A controller whose commands the provider answers, a model over the fake source, and drives.
class PdBench {
public:
    void start();
    void stop();

    // A drive record with sensible defaults: SAS HDD in enclosure 252.
    static _VX_PD_INFO record(uint16_t deviceId, uint8_t slot = 0);
    // Adds the record to the script and a drive element over a new data object.
    PdDataMfi* addDrive(const _VX_PD_INFO& info);

    AdapterAnswers* answersOf() { return &answers; }
    std::map<uint16_t, PhysicalDevice*>* pdsOf() { return &pds; }
    EnclosureScript* enclosuresOf() { return &enclosures; }
    // Adds a drive element over the given data object (the record must be in the script).
    void addElement(uint16_t deviceId, PdDataMfi* data);

    QxCtrlId id{7};
    QenSasHwrController controller{&id};
    ScriptedProvider provider;
    AdapterAnswers answers;
    EnclosureScript enclosures;
    std::map<uint16_t, PhysicalDevice*> pds;
    std::vector<std::unique_ptr<PhysicalDevice>> owned;
};

class PdFixture : public testing::Test, public PdBench {
protected:
    void SetUp() override { start(); }
    void TearDown() override { stop(); }
};

}  // namespace pdtest
