// The scripted controller and the fake model of the drive-data tests.
#include "mfi/PdFixture.h"

#include "base/CBFunctor.h"

namespace pdtest {

namespace {

// Runs drive data objects without hardware: a controller's commands are logged and answered from
// scripted tables, over a fake model. start() enters the bench in this table under its
// controller's address and attaches the provider. The creator it registers, createSource(), gets
// just a controller, so it finds the bench through this table. Commands then pass through
// ScriptedProvider::process(), which logs each one before choosing its answer, so a test can
// inspect failed commands too.
std::map<Controller*, PdBench*>& fixtures() {
    static std::map<Controller*, PdBench*> table;
    return table;
}

}  // namespace

size_t ScriptedProvider::count(uint32_t opcode) const {
    size_t n = 0;
    for (const Sent& s : sent)
        if (s.kind == DpParams::kDcmd && s.opcode == opcode) ++n;
    return n;
}

// Searches from the newest entry back. The pointer goes into `sent`, so logging another command
// can invalidate it; read it before sending more.
const Sent* ScriptedProvider::last(uint32_t opcode) const {
    for (auto it = sent.rbegin(); it != sent.rend(); ++it)
        if (it->kind == DpParams::kDcmd && it->opcode == opcode) return &*it;
    return nullptr;
}

int32_t ScriptedProvider::process(DpParams& params) {
    Sent s;
    s.kind = params.getKind();
    uint8_t* data = static_cast<uint8_t*>(params.getDataBuffer());
    if (auto* d = dynamic_cast<DcmdMfiDpParams*>(&params)) {
        s.opcode = d->getOpcode();
        std::memcpy(s.mbox, d->getMbox().b, 12);
        s.length = d->getDataLength();
        if (data != nullptr && (d->getDirection() & 1) != 0) s.written.assign(data, data + s.length);
        sent.push_back(s);
        auto st = statuses.find(s.opcode);
        int32_t status = 0;
        // A list of {3, 0} fails the first call with 3 and lets later ones through: the front is
        // dropped only while another status follows it. A non-zero status returns before any data
        // is copied.
        if (st != statuses.end() && !st->second.empty()) {
            status = st->second.front();
            if (st->second.size() > 1) st->second.erase(st->second.begin());
        }
        if (status != 0) return status;
        if (s.opcode == VX_DCMD_PD_GET_INFO) {
            // The drive id sits in the mailbox low byte first: bytes 0x2C, 0x01 look up drive 300.
            auto it = drives.find(static_cast<uint16_t>(s.mbox[0] | (s.mbox[1] << 8)));
            if (it == drives.end()) return 12;
            std::memcpy(data, &it->second, sizeof(it->second));
            return 0;
        }
        auto r = replies.find(s.opcode);
        // A reply shorter than the request leaves the rest of the caller's buffer as it was; a
        // longer one is cut to the requested length.
        if (r != replies.end() && data != nullptr)
            std::memcpy(data, r->second.data(), std::min<size_t>(r->second.size(), s.length));
        return 0;
    }
    if (auto* d = dynamic_cast<DcdbMfiDpParams*>(&params)) {
        s.cdb.assign(d->getCdb(), d->getCdb() + d->getCdbLength());
        s.length = d->getDataLength();
        sent.push_back(s);
        return scsi ? scsi(d->getTargetId(), s.cdb, data, s.length) : 1;
    }
    if (auto* d = dynamic_cast<StpMfiDpParams*>(&params)) {
        s.length = d->getDataLength();
        sent.push_back(s);
        return ata ? ata(d->getDeviceId(), s.cdb, data, s.length) : 1;
    }
    if (auto* d = dynamic_cast<NvmeMfiDpParams*>(&params)) {
        s.cdb.assign(d->getCommandBuffer(), d->getCommandBuffer() + 68);
        s.length = d->getDataLength();
        sent.push_back(s);
        return nvme ? nvme(d->getDeviceId(), s.cdb, data, s.length) : 1;
    }
    sent.push_back(s);
    return 1;
}

RmData* createSource(Controller* controller) {
    auto it = fixtures().find(controller);
    if (it == fixtures().end()) return nullptr;
    PdBench* f = it->second;
    // The source gets pointers into the bench, not copies, so answers, drives and enclosures
    // changed after start() still take effect.
    return new FakeSource(controller, f->answersOf(), f->pdsOf(), f->enclosuresOf());
}

void PdBench::start() {
    // One registration serves each later bench in the process, because the creator looks up its
    // bench by controller at call time.
    static bool registered = false;
    RaidManager::getInstance(nullptr);  // wires the factories
    if (!registered) {
        RmDataFactory::getInstance()->registerCreator(bindFunction<RmDataFactory::Creator>(&createSource));
        registered = true;
    }
    fixtures()[&controller] = this;
    controller.addDataProvider(&provider);
    id.setIndex(0);
}

void PdBench::stop() {
    // The model goes first, while the table entry and the bench data its source points to still
    // exist.
    RaidManager::releaseAll();
    fixtures().erase(&controller);
}

_VX_PD_INFO PdBench::record(uint16_t deviceId, uint8_t slot) {
    _VX_PD_INFO r;
    std::memset(&r, 0, sizeof(r));
    r.deviceId = deviceId;
    r.seqNum = 3;
    r.interfaceType = kPdIfSas << 4;
    r.deviceInterfaceType = kPdIfSas;
    r.enclDeviceId = 252;
    r.slotNumber = slot;
    r.copybackPartnerId = 0xFFFF;
    r.enclPartnerDeviceId = 0xFFFF;
    r.temperature = 35;
    r.pathCount = 1;
    r.connectorIndex[0] = 0;
    r.connectorIndex[1] = 0xFF;
    std::memcpy(r.inquiry + 8, "SIMVENDR", 8);
    std::memcpy(r.inquiry + 16, "SIMDISK 1TB     ", 16);
    std::memcpy(r.inquiry + 32, "R001", 4);
    return r;
}

PdDataMfi* PdBench::addDrive(const _VX_PD_INFO& info) {
    provider.drives[info.deviceId] = info;
    // The retries go on at once.
    PdDataMfi* data =
        new PdDataMfi(&controller, new PdIdMfi(0, info.slotNumber, info.deviceId, info.enclDeviceId), {0, 0});
    addElement(info.deviceId, data);
    return data;
}

// `owned` keeps the device alive and `pds` holds a plain pointer for look-ups by id. Adding the
// same id again redirects the look-up, but the earlier device lives on until the bench is
// destroyed.
void PdBench::addElement(uint16_t deviceId, PdDataMfi* data) {
    owned.emplace_back(new PhysicalDevice(data, &controller));
    pds[deviceId] = owned.back().get();
}

}  // namespace pdtest
