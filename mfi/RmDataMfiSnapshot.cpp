// The configuration snapshot: drive groups, arrays, VDs, spans and spares of a configuration
// record, wired to each other and to the source's drive elements.
#include <memory>
#include <unordered_map>

#include "log/DebugLog.h"
#include "mfi/ArrayDataMfi.h"
#include "mfi/ArrayIdMfi.h"
#include "mfi/DiskGroupId.h"
#include "mfi/MakeElement.h"
#include "mfi/RmDataMfi.h"
#include "mfi/SpanDataMfi.h"
#include "mfi/SpareDataMfi.h"
#include "mfi/VdIdMfi.h"
#include "model/Array.h"
#include "model/DiskGroup.h"
#include "model/PhysicalDevice.h"
#include "model/RaidElementFactory.h"
#include "model/RmCfg.h"
#include "model/Span.h"
#include "model/Spare.h"
#include "model/VirtualDisk.h"

namespace {

// The lists of a snapshot being built; what is still here when it goes out of scope was not
// handed to an RmCfg and is destroyed with its elements (drives excepted: they are the source's).
struct SnapshotLists {
    std::unique_ptr<ArrayList<DiskGroup*>> groups{new ArrayList<DiskGroup*>(4)};
    std::unique_ptr<ArrayList<Array*>> arrays;
    std::unique_ptr<ArrayList<VirtualDisk*>> vds;
    std::unique_ptr<ArrayList<Spare*>> spares{new ArrayList<Spare*>(4)};
    std::vector<Spare*> dedicated;  // reachable only through their arrays

    // Array reference -> the first array of the list carrying it.
    std::unordered_map<uint16_t, Array*> byRef;

    SnapshotLists(uint16_t arrayCount, uint16_t ldCount)
        : arrays(new ArrayList<Array*>(arrayCount)), vds(new ArrayList<VirtualDisk*>(ldCount)) {}
    Array* findArray(uint16_t arrayRef) const {
        auto it = byRef.find(arrayRef);
        return it != byRef.end() ? it->second : nullptr;
    }
    void addArray(Array* array, uint16_t arrayRef) {
        arrays->add(array);
        byRef.emplace(arrayRef, array);
    }
    // In the snapshot's own order: arrays (which unlink their drives and spares) first.
    ~SnapshotLists() {
        if (arrays)
            for (uint16_t i = 0; i < arrays->getCount(); ++i) delete arrays->get(i);
        if (groups)
            for (uint16_t i = 0; i < groups->getCount(); ++i) delete groups->get(i);
        if (vds)
            for (uint16_t i = 0; i < vds->getCount(); ++i) delete vds->get(i);
        if (spares)
            for (uint16_t i = 0; i < spares->getCount(); ++i) delete spares->get(i);
        if (arrays)
            for (Spare* s : dedicated) delete s;
    }
};

}  // namespace

Spare* RmDataMfi::createSpare(const VX_SPARE* spare) {
    SpareDataMfi* data = new SpareDataMfi(controller);
    data->setSpareEntry(spare);
    return makeElement<Spare>(RaidElementFactory::kSpare, data, controller);
}

Span* RmDataMfi::createSpan(const VX_LD_SPAN* span) {
    SpanDataMfi* data = new SpanDataMfi(controller);
    data->setSpanEntry(span);
    return makeElement<Span>(RaidElementFactory::kSpan, data, controller);
}

Array* RmDataMfi::createArray(ArrayIdMfi* id, CfgRecord* record, int32_t index) {
    ArrayDataMfi* data = new ArrayDataMfi(controller, id);
    if (record != nullptr && index >= 0) {
        uint8_t* at = record->arrayRecord(static_cast<uint32_t>(index));
        if (record->layout == ArrayLayout::Extended)
            data->setArrayExtRecord(reinterpret_cast<VX_ARRAY_EXT*>(at));
        else
            data->setArrayRecord(reinterpret_cast<VX_ARRAY*>(at));
    }
    return makeElement<Array>(RaidElementFactory::kArrayHmg, data, controller);
}

DiskGroup* RmDataMfi::createDiskGroup(DiskGroupId* id) {
    return makeElement<DiskGroup>(RaidElementFactory::kDiskGroup, new DgData(controller, id), controller);
}

int32_t RmDataMfi::assignPdToArray(CfgRecord* record, uint16_t arrayRef, Array* array, uint8_t foreign) {
    int32_t index = record->findArray(arrayRef);
    if (index < 0) return 0;
    ConfigArray rec = record->array(static_cast<uint32_t>(index));
    for (uint32_t k = 0; k < rec.numDrives && k < kMaxArrayDrives; ++k) {
        PhysicalDevice* pd = getPd(rec.pd[k].deviceId);
        if (pd == nullptr) return -1;
        if (foreign) {
            pd->setFrnFwState(rec.pd[k].fwState);
            if (rec.pd[k].seqNum == 0) pd->setFrnPdFlag(1);
        }
        array->addPd(pd);
        pd->setArray(array);
    }
    return 0;
}

int32_t RmDataMfi::createRmCfg(CfgRecord* record, RmCfg** out, uint8_t foreign) {
    if (record == nullptr || out == nullptr) return -1;
    SnapshotLists lists(record->arrayCount(), record->ldCount());
    uint16_t groupNumber = 0;
    for (uint32_t j = 0; j < record->ldCount(); ++j) {
        const VX_LD_CONFIG* ld = record->ld(j);
        DiskGroup* group = nullptr;
        VirtualDisk* vd = nullptr;
        if (createVd(new VdIdMfi(ld->properties.targetId, ld->properties.seqNum), &vd, ld) != 0) return -1;
        lists.vds->add(vd);
        for (uint32_t k = 0; k < ld->params.spanDepth && k < kMaxLdSpans; ++k) {
            uint16_t ref = ld->span[k].arrayRef;
            Array* array = lists.findArray(ref);
            if (array == nullptr) {
                array = createArray(new ArrayIdMfi(ref), record, record->findArray(ref));
                if (array == nullptr) return -1;
                lists.addArray(array, ref);
                assignPdToArray(record, ref, array, foreign);
                if (group == nullptr) {
                    if (groupNumber > 255) return -1;
                    group = createDiskGroup(new DiskGroupId(static_cast<uint8_t>(groupNumber++)));
                    if (group == nullptr) return -1;
                    lists.groups->add(group);
                }
                group->addArray(array);
                array->setDiskGroup(group);
            }
            array->addVd(vd);
            Span* span = createSpan(&ld->span[k]);
            if (span == nullptr) return -1;
            span->setArray(array);
            vd->addSpan(span);
        }
    }
    for (uint32_t m = 0; m < record->spareCount(); ++m) {
        const VX_SPARE* entry = record->spare(m);
        Spare* spare = createSpare(entry);
        if (spare == nullptr) return -1;
        PhysicalDevice* pd = getPd(entry->deviceId);
        if (pd == nullptr) {
            delete spare;
            return -1;
        }
        pd->setSpare(spare);
        spare->setPd(pd);
        if (entry->spareType & kSpareDedicated) {
            lists.dedicated.push_back(spare);
            for (uint32_t r = 0; r < entry->arrayCount && r < kMaxSpareArrays; ++r) {
                Array* array = lists.findArray(entry->arrayRef[r]);
                if (array == nullptr) return -1;
                array->addSpare(spare);
                spare->addArray(array);
            }
        } else {
            lists.spares->add(spare);
        }
    }
    for (uint16_t i = 0; i < lists.vds->getCount(); ++i) {
        uint8_t found = 0;
        int32_t status = lists.vds->get(i)->hasDriveWithFrnCfg(&found);
        if (status != 0) return status;
        if (found) lists.vds->get(i)->markHasFrnCfgDrive();
    }
    std::unique_ptr<RmCfg> cfg(new RmCfg);
    cfg->setDiskGroupList(lists.groups.release());
    cfg->setArrayList(lists.arrays.release());
    cfg->setVdList(lists.vds.release());
    cfg->setSpareList(lists.spares.release());
    cfg->setForeign(foreign);
    *out = cfg.release();
    return 0;
}

int32_t RmDataMfi::createRmCfgFromData(void* cfgData, RmCfg** out) {
    return createRmCfg(static_cast<CfgRecord*>(cfgData), out, 0);
}

int32_t RmDataMfi::getRmCfg(RmCfg** out) {
    if (mfi == nullptr) return -1;
    CfgRecord* cfg = nullptr;
    int32_t status = mfi->getVxCfgData(&cfg, 0);
    if (status != 0) return status;
    return createRmCfg(cfg, out, 0);
}

int32_t RmDataMfi::getReArrayList(ArrayList<Array*>** out) {
    if (out == nullptr || mfi == nullptr || adapter() == nullptr) return -1;
    CfgRecord* cfg = nullptr;
    int32_t status = mfi->getVxCfgData(&cfg, 0);
    if (status != 0) return status;
    std::unique_ptr<ArrayList<Array*>> list(new ArrayList<Array*>(static_cast<uint8_t>(cfg->arrayCount())));
    for (uint32_t i = 0; i < cfg->arrayCount(); ++i) {
        Array* array = createArray(new ArrayIdMfi(cfg->array(i).arrayRef), cfg, static_cast<int32_t>(i));
        if (array == nullptr) {
            for (uint16_t k = 0; k < list->getCount(); ++k) delete list->get(k);
            return -1;
        }
        list->add(array);
    }
    *out = list.release();
    return 0;
}

int32_t RmDataMfi::keptPdListInLd(uint8_t targetId, ArrayList<PhysicalDevice*>** out) {
    *out = nullptr;
    if (mfi == nullptr) return -1;
    if (holdPdList() != 0) return -1;
    CfgRecord* cfg = nullptr;
    int32_t status = mfi->getVxCfgData(&cfg, 0);
    if (status != 0) return status;
    if (cfg != ldDrivesOf) {
        // Every LD's drive entries at once, in the order a walk for one target id meets them.
        ldDrives.clear();
        retireLdPds();
        ldDrivesOf = cfg;
        for (uint32_t j = 0; j < cfg->ldCount(); ++j) {
            const VX_LD_CONFIG* ld = cfg->ld(j);
            std::vector<uint16_t>& ids = ldDrives[ld->properties.targetId];
            for (uint32_t k = 0; k < ld->params.spanDepth && k < kMaxLdSpans; ++k)
                for (uint32_t a = 0; a < cfg->arrayCount(); ++a) {
                    if (cfg->arrayRef(a) != ld->span[k].arrayRef) continue;
                    ConfigArray rec = cfg->array(a);
                    for (uint32_t d = 0; d < rec.numDrives && d < kMaxArrayDrives; ++d)
                        ids.push_back(rec.pd[d].deviceId);
                }
        }
    }
    // A drive the list gained since may be one of an LD's.
    if (ldPdsCount != pdListPtr_->getCount()) {
        retireLdPds();
        ldPdsCount = pdListPtr_->getCount();
    }
    auto it = ldDrives.find(targetId);
    if (it == ldDrives.end()) return 0;
    std::unique_ptr<ArrayList<PhysicalDevice*>>& kept = ldPds[targetId];
    if (kept == nullptr) {
        kept.reset(new ArrayList<PhysicalDevice*>(static_cast<uint16_t>(it->second.size())));
        pdIndex.sync(pdListPtr_);
        for (uint16_t id : it->second) {
            PhysicalDevice* pd = pdIndex.findAny(id);
            if (pd != nullptr) kept->add(pd);
        }
    }
    *out = kept.get();
    return 0;
}

int32_t RmDataMfi::getKeptPdListInLd(const ArrayList<PhysicalDevice*>** list, uint8_t targetId) {
    if (list == nullptr) return -1;
    ArrayList<PhysicalDevice*>* kept = nullptr;
    int32_t status = keptPdListInLd(targetId, &kept);
    *list = kept;
    return status;
}

int32_t RmDataMfi::getPdListInLd(ArrayList<PhysicalDevice*>* list, uint8_t targetId) {
    if (list == nullptr) return -1;
    ArrayList<PhysicalDevice*>* kept = nullptr;
    int32_t status = keptPdListInLd(targetId, &kept);
    if (status != 0 || kept == nullptr) return status;
    for (uint16_t i = 0; i < kept->getCount(); ++i) list->add(kept->get(i));
    return 0;
}
