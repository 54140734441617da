// A configuration snapshot.
#include "model/RmCfg.h"

#include <set>

#include "model/Array.h"
#include "model/DiskGroup.h"
#include "model/Spare.h"
#include "model/VirtualDisk.h"

namespace {

template <typename T>
void deleteAll(ArrayList<T*>* list) {
    if (!list) return;
    for (uint16_t i = 0; i < list->getCount(); ++i) delete list->get(i);
    delete list;
}

}  // namespace

RmCfg::~RmCfg() {
    // Spares are reachable from the global list and from their arrays; collect each once
    // before the arrays, which unlink themselves from their spares, are gone.
    std::set<Spare*> allSpares;
    for (uint16_t i = 0; spares && i < spares->getCount(); ++i)
        if (spares->get(i)) allSpares.insert(spares->get(i));
    for (uint16_t i = 0; arrays && i < arrays->getCount(); ++i) {
        ArrayList<Spare*>* dedicated = nullptr;
        if (!arrays->get(i) || arrays->get(i)->getSpareList(&dedicated) != 0 || !dedicated) continue;
        for (uint16_t j = 0; j < dedicated->getCount(); ++j)
            if (dedicated->get(j)) allSpares.insert(dedicated->get(j));
    }
    deleteAll(arrays);
    deleteAll(diskGroups);
    deleteAll(vds);
    delete spares;
    for (Spare* spare : allSpares) delete spare;
    delete[] cfgData;
}

int32_t RmCfg::addVd(VirtualDisk* vd) {
    if (!vds) vds = new ArrayList<VirtualDisk*>(4);
    vds->add(vd);
    return 0;
}

int32_t RmCfg::addArray(Array* array) {
    if (!arrays) arrays = new ArrayList<Array*>(4);
    arrays->add(array);
    return 0;
}

int32_t RmCfg::deleteVd(VdId*, uint8_t, uint8_t, uint8_t) { return 0; }
