// The model's element for one virtual drive.
#include "model/VirtualDisk.h"

#include "model/Array.h"
#include "model/PhysicalDevice.h"
#include "model/Span.h"
#include "model/Spare.h"

// Null when no spares were collected, which delete accepts.
VirtualDisk::~VirtualDisk() { delete dedicatedSpares; }

// Returns null when data is not a VdData; no element has taken it then, so it stays with the
// caller.
RaidElement* VirtualDisk::create(RaidElementData* data, Controller* controller) {
    VdData* typed = dynamic_cast<VdData*>(data);
    return typed ? new VirtualDisk(typed, controller) : nullptr;
}

int32_t VirtualDisk::hasDriveWithFrnCfg(uint8_t* out) {
    ArrayList<Span*>* spans = nullptr;
    int32_t status = getSpanList(&spans);
    if (status != 0) return status;
    // Success with a null pointer is turned into -1. *out is written only on the two paths that
    // return 0, so callers must not read it after another status.
    if (!spans) return -1;
    for (uint16_t i = 0; i < spans->getCount(); ++i) {
        Span* span = spans->get(i);
        if (!span) return -1;
        Array* array = nullptr;
        status = span->getArray(&array);
        if (status != 0) return status;
        if (!array) return -1;
        uint8_t missing = 0;
        status = array->isMissing(&missing);
        if (status != 0) return status;
        // A missing array is passed over before its drives are asked, so it cannot make the answer
        // 1.
        if (missing) continue;
        uint8_t found = 0;
        status = array->hasDriveWithFrnCfg(&found);
        if (status != 0) return status;
        if (found) {
            *out = 1;
            return 0;
        }
    }
    *out = 0;
    return 0;
}

int32_t VirtualDisk::getDedicatedSpares(ArrayList<Spare*>** out) {
    // A list with spares is built once and handed out again. An empty result is stored as null, so
    // the next call walks the spans anew.
    if (dedicatedSpares) {
        *out = dedicatedSpares;
        return 0;
    }
    ArrayList<Span*>* spans = nullptr;
    int32_t status = getSpanList(&spans);
    if (status != 0 || !spans) {
        *out = nullptr;
        return status;
    }
    ArrayList<Spare*>* collected = new ArrayList<Spare*>(4);
    // Device ids collected so far. If drive 12 is a spare of two arrays, the entry met first is
    // kept and the second is skipped.
    ArrayList<uint16_t> seenIds(4);
    for (uint16_t i = 0; i < spans->getCount(); ++i) {
        Span* span = spans->get(i);
        Array* array = nullptr;
        // Unlike in hasDriveWithFrnCfg, a span that cannot be read does not end the walk, so the
        // spares of the other spans are still found.
        if (!span || (status = span->getArray(&array)) != 0 || !array) continue;
        ArrayList<Spare*>* spares = nullptr;
        if ((status = array->getSpareList(&spares)) != 0 || !spares) continue;
        for (uint16_t j = 0; j < spares->getCount(); ++j) {
            Spare* spare = spares->get(j);
            PhysicalDevice* pd = nullptr;
            if (!spare || (status = spare->getPd(&pd)) != 0 || !pd) continue;
            uint16_t deviceId = 0;
            // A drive that cannot name itself cannot be told apart from the others: skipped.
            if ((status = pd->getDeviceId(&deviceId)) != 0) continue;
            // An empty list has no last index to search up to, so the count is tested first.
            if (seenIds.getCount() && seenIds.contains(deviceId, 0, seenIds.getCount() - 1)) continue;
            seenIds.add(deviceId);
            collected->add(spare);
        }
    }
    if (collected->getCount() == 0) {
        delete collected;
        collected = nullptr;
    }
    dedicatedSpares = collected;
    *out = collected;
    return status;
}
