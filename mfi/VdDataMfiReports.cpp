// The VD data object's reports: list rows (own and foreign), summary row and health, JBOD/EPD
// rows and detail, the VD detail report, and their legends.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "access/Controller.h"
#include "access/ControllerId.h"
#include "document/OemTerminology.h"
#include "document/Resource.h"
#include "document/SizeFormat.h"
#include "document/SizeText.h"
#include "document/json/Json.h"
#include "firmware/CtrlInfo.h"
#include "firmware/DcmdOpcodes.h"
#include "log/DebugLog.h"
#include "mfi/MfiCommand.h"
#include "mfi/VdDataMfi.h"
#include "model/Adapter.h"
#include "model/PhysicalDevice.h"
#include "model/RaidManager.h"

namespace {

using json::Integer;
using json::String;

// Failures that end a row pass their low 8 bits.
int32_t low8(int32_t status) { return static_cast<uint8_t>(status); }

// Strip sizes keep the KB units under either terminology.
std::string stripText(uint8_t stripeSize) {
    if (stripeSize == 0) return "512Bytes";
    char text[kSizeTextMax] = {};
    formatSizeKB(uint64_t(1) << ((stripeSize - 1) & 63), text);
    return text;
}

// KB of a block count: 512-byte blocks halved, larger blocks scaled by whole KB.
uint64_t blocksToKb(uint64_t blocks, uint16_t blockSize) {
    return blockSize == 0 || blockSize == 512 ? blocks / 2 : blocks * (blockSize / 1024);
}

const char* encryptionText(uint8_t type) {
    return type == 0 ? "None" : type == 1 ? "FDE" : type == 2 ? "Controller Based" : "";
}

std::string cacheText(uint8_t p, uint32_t oem) {
    std::string s = (p & 0x0C) == 0x0C || (p & 0x0C) == 0x04 ? "R" : "NR";
    if (p & kLdCacheWriteBack)
        s += (p & kLdCacheWriteBackAlways) ? (oem == 2 ? "FWB" : "AWB") : "WB";
    else
        s += "WT";
    s += (p & 0x60) == 0x60 ? "C" : "D";
    return s;
}

// The associated target ids of an SSD-cache list: count at byte 4, ids from byte 11.
std::vector<uint8_t> associatedIds(const std::vector<uint8_t>& list) {
    std::vector<uint8_t> ids;
    if (list.size() < 8) return ids;
    uint32_t count = 0;
    std::memcpy(&count, list.data() + 4, sizeof(count));
    for (uint32_t i = 0; i < count && 11 + i < list.size(); ++i) ids.push_back(list[11 + i]);
    return ids;
}

int32_t adapterOf(VdDataMfi& vd, Adapter** adapter) {
    RaidManager* rm = nullptr;
    return vd.getModel(&rm, adapter);
}

uint8_t flag(Adapter* adapter, int32_t (Adapter::*query)(uint8_t*)) {
    uint8_t v = 0;
    if (adapter == nullptr || (adapter->*query)(&v) != 0) return 0;
    return v;
}

// ---- list rows ----

int32_t listRow(VdDataMfi& vd, json::Object& row, bool foreign) {
    uint8_t id = static_cast<uint8_t>(vd.targetId());
    Adapter* adapter = nullptr;
    uint32_t oem = 0;
    int32_t status = adapterOf(vd, &adapter);
    if (!foreign) {
        if (status == 0) status = adapter->getOem(&oem);
        if (status != 0) return low8(status);
    } else if (status != 0) {
        return low8(status);
    }
    uint32_t dg = 0;
    status = vd.getDgIndex(id, &dg);
    if (status != 0) return low8(status);
    char text[32];
    std::snprintf(text, sizeof(text), "%u/%u", dg, id);
    row["DG/VD"] = String(text);

    std::string level;
    status = vd.getRAIDLvl(&level);
    if (status != 0) return low8(status);
    uint8_t sscd = 0;
    vd.getSSCDType(&sscd);
    std::string type;
    if (vd.isVdSSCD())
        type = sscd == 2 ? "R1-EC" : (flag(adapter, &Adapter::isCtrlSelkoVastaRaid) ? "SelkoCache" : "Tie") + level;
    else
        type =
            ((vd.currentParameters() != nullptr && (vd.currentParameters()->flashVd & 0x01) && vd.areAllPdsPhyType2())
                 ? "Selko"
                 : "RAID") +
            level;
    row["TYPE"] = String(type);
    if (foreign) adapter->getOem(&oem);

    uint8_t state = 0, consistent = 0, cache = 0;
    status = vd.getState(&state);
    if (status != 0) return low8(status);
    row["State"] = String(state == 0 ? "OfLn" : state == 1 ? "Pdgd" : state == 2 ? "Dgrd" : "Optl");
    uint8_t access = vd.currentParameters() != nullptr ? vd.currentParameters()->accessState : 0;
    row["Access"] = String(access == 2    ? "RO"
                           : access == 3  ? "B"
                           : access == 14 ? "TRANS"
                           : access == 15 ? "HD"
                                          : "RW");
    status = vd.getConsistentState(&consistent);
    if (status != 0) return low8(status);
    row["Consist"] = String(consistent ? "Yes" : "No");
    status = vd.getCurrentCachePolicy(&cache);
    if (status == 0) status = vd.getVxLdProperties();
    if (status != 0) return low8(status);
    row["Cache"] = String(cacheText(vd.currentProperties()->currentCachePolicy, oem));

    uint8_t ssc = 0;
    status = adapter->isSSCSupported(&ssc);
    if (status != 0) return low8(status);
    std::string tie = "-";
    if (ssc) {
        std::string details;
        status = vd.getCacheDetails(id, &details);
        if (status != 0) return low8(status);
        tie = details;
        if (!foreign) {
            VX_CTRL_INFO info;
            status = readCtrlInfo(vd.getController(), &info);
            if (status != 0) return low8(status);
            if (info.currentSscSize == 0) tie = "-";
        }
    }
    row["Tie"] = String(tie);
    uint8_t sched = 0;
    row["sCC"] = String(vd.isSchedCcOn(&sched) != 0 ? "-" : sched ? "ON" : "OFF");

    uint64_t blocks = 0;
    if (sscd != 0) {
        status = vd.getLdSizeInBlocks(&blocks);
        if (status != 0) return status;
    } else {
        vd.getDataSizeInBlocks(&blocks);
    }
    uint16_t blockSize = 0;
    if (!foreign) vd.getBlockSizeOfVd(&blockSize);
    row["Size"] = String(sizeTextKb(blocksToKb(blocks, foreign ? 0 : blockSize)));
    std::string name;
    status = vd.getName(&name);
    if (status != 0) return low8(status);
    row["Name"] = String(name);
    if (foreign)
        row["EPD"] = String(vd.currentParameters() != nullptr && (vd.currentParameters()->flashVd & 0x04) ? "Y" : "N");
    return 0;
}

int32_t row(VdDataMfi& vd, json::Object& out) { return listRow(vd, out, false); }
int32_t foreignRow(VdDataMfi& vd, json::Object& out) { return listRow(vd, out, true); }

// ---- summary row ----

int32_t summary(VdDataMfi& vd, json::Object& out) {
    int32_t status = vd.getVxLdInfo();
    if (status == 0) status = vd.getVxLdProperties();
    if (status == 0) status = vd.getVxLdParameters();
    if (status != 0) return status;
    const VX_LD_INFO& info = *vd.cachedLdInfo();
    const VX_LD_PARAMETERS& p = *vd.currentParameters();
    Adapter* adapter = nullptr;
    adapterOf(vd, &adapter);
    std::string name;
    vd.getName(&name);
    if (p.sscdType == 1 || p.sscdType == 2) {
        bool selko = flag(adapter, &Adapter::isCtrlSelkoVastaRaid);
        out[selko ? "Selko Cache Drive Type" : "Virtual Drive Type"] = String(selko ? "SelkoVastaRAID" : "Tiervane");
        out["Name"] = String(name);
        out["Size"] = String(sizeTextKb(info.size / 2));
        std::vector<uint8_t> list;
        status = vd.getSscdTargetIdsList(&list);
        if (status != 0) return status;
        std::vector<uint8_t> ids = associatedIds(list);
        if (ids.empty()) {
            out["Target Id of the Associated LDs :"] = String("None");
        } else {
            json::Array a;
            for (uint8_t id : ids) a.append(Integer(id));
            out["Target Id of the Associated LDs :"] = a;
        }
        return 0;
    }
    out["VD"] = Integer(vd.targetId());
    if ((p.flashVd & 0x01) && vd.areAllPdsPhyType2()) out["Virtual Drive Type"] = String("Selko");
    out["Name"] = String(name);
    out["State"] = String(p.state == 0   ? "Offline"
                          : p.state == 1 ? "Partially Degraded"
                          : p.state == 2 ? "Degraded"
                                         : "Optimal");
    uint8_t prl = 0;
    status = vd.getPrl(&prl);
    char level[32];
    std::snprintf(level, sizeof(level), "%d,%d,%d ", prl, p.srl, p.rlq);
    out["RAID Level(PRL,SRL,RLQ)"] = String(level);
    uint64_t blocks = info.size, parity = 0;
    if (!(info.haFlags & 0x01) && p.sscdType == 0) {
        blocks = 0;
        vd.getDataAndParitySize(&blocks, &parity);
    }
    out["Size"] = String(sizeTextKb(blocks / 2));
    out["Strip"] = String(stripText(p.stripeSize));
    return status;
}

// ---- JBOD rows and detail ----

int32_t jbodRow(VdDataMfi& vd, json::Object& out) {
    ArrayList<PhysicalDevice*> drives(32);
    vd.getDrives(&drives);
    int32_t status = vd.getVxLdInfo();
    if (status != 0) return status;
    uint16_t blockSize = 0;
    vd.getBlockSizeOfVd(&blockSize);
    std::string size = sizeTextKb(blocksToKb(vd.cachedLdInfo()->size, blockSize));
    out["ID"] = Integer(vd.targetId());
    // No drive behind the JBOD: nothing to read, as for a missing one.
    PhysicalDevice* pd = drives.getCount() > 0 ? drives.get(0) : nullptr;
    uint8_t missing = 1;
    if (pd == nullptr || pd->isPdMissing(&missing) != 0 || missing) return -1;
    json::Object info;
    pd->PdInfo(info);
    static const char* const copied[] = {"EID:Slt", "DID", "State", "Intf", "Med"};
    for (const char* key : copied) out[key] = info.find(key) != info.end() ? info[key] : json::UnknownElement();
    out["Size"] = String(size);
    for (const char* key : {"SeSz", "Model"})
        out[key] = info.find(key) != info.end() ? info[key] : json::UnknownElement();
    uint8_t vendor[32] = {};
    pd->getPDVendorName(vendor);
    out["Vendor"] = String(std::string(reinterpret_cast<char*>(vendor), strnlen(reinterpret_cast<char*>(vendor), 8)));
    std::string port;
    pd->getPDConnectorName(&port);
    out["Port"] = String(port.substr(0, 30));
    return 0;
}

std::string jbodEpdLegend(bool epd) {
    if (isOemTerminology())
        return epd ? "ID=EPD ID|EID=Enclosure Device ID|Slt=Drive Bay No|DID=Device ID|Onln=Online\n"
                     "Offln-Offline|Intf-Interface|Med-Media Type|SeSz-Sector Size\n"
                   : "ID=JBOD ID|EID=Enclosure Device ID|Slt=Drive Bay No|DID=Device ID|Onln=Online\n"
                     "Offln=Offline|Intf=Interface|Med=Media Type|SeSz=Sector Size\n";
    return std::string(epd ? "ID=EPD ID" : "ID=JBOD ID") +
           "|EID=Enclosure Device ID|Slt=Slot No|DID=Device ID|Onln=Online\n"
           "Offln=Offline|Intf=Interface|Med=Media Type|SeSz=Sector Size\n";
}

uint8_t cliIndex(VdDataMfi& vd) {
    return vd.getControllerId() != nullptr ? static_cast<uint8_t>(vd.getControllerId()->getIndex()) : 0;
}

int32_t jbodDetail(VdDataMfi& vd, json::Object& out) {
    json::Object r;
    int32_t status = jbodRow(vd, r);
    if (status != 0) return status;
    ArrayList<PhysicalDevice*> drives(32);
    vd.getDrives(&drives);
    if (drives.getCount() == 0) return -1;
    uint16_t enclosure = 0;
    uint8_t slot = 0;
    drives.get(0)->getSlotNumber(&slot);
    drives.get(0)->getEnclDeviceId(&enclosure);
    char key[64];
    if (enclosure == 0xFFFF)
        std::snprintf(key, sizeof(key), "JBOD /c%d/s%d", cliIndex(vd), slot);
    else
        std::snprintf(key, sizeof(key), "JBOD /c%d/e%d/s%d", cliIndex(vd), enclosure, slot);
    json::Array rows;
    rows.append(r);
    out[key] = rows;
    out.insert(json::Object::Member(json::kLegacyMessage, String(jbodEpdLegend(false))));
    json::Object props;
    std::string name;
    vd.getName(&name);
    props["JBOD Name"] = String(name);
    props["Encryption"] = String(encryptionText(vd.currentParameters() ? vd.currentParameters()->encryptionType : 0));
    props["OS Drive Name"] = String("N/A");
    out[std::string(key) + " Properties"] = props;
    return 0;
}

// ---- legends ----

std::string vdLegend(uint32_t oem) {
    const char* tail =
        "Optl=Optimal|dflt=Default|RO=Read Only|RW=Read Write|HD=Hidden|TRANS=TransportReady\n"
        "B=Blocked|Consist=Consistent|R=Read Ahead Always|NR=No Read Ahead|WB=WriteBack\n";
    const char* end = "WT=WriteThrough|C=Cached IO|D=Direct IO|sCC=Scheduled\nCheck Consistency\n";
    if (isOemTerminology())
        return std::string(
                   "DG=Arrays|VD=Virtual Drive/Logical Drive|Rec=Recovery\n"
                   "Tie=Tiervane|OfLn=OffLine|Pdgd=Partially Degraded|Dgrd=Degraded\n") +
               tail + "AWB=Always WriteBack|" + end;
    if (oem == 2)
        return std::string(
                   "VD=Virtual Drive| DG=Drive Group|Rec=Recovery\n"
                   "Tie=Tiervane|Rec=Recovery|OfLn=OffLine|Pdgd=Partially Degraded|Dgrd=Degraded\n") +
               tail + "FWB=Force WriteBack|" + end;
    return std::string(
               "VD=Virtual Drive| DG=Drive Group|Rec=Recovery\n"
               "Tie=Tiervane|OfLn=OffLine|Pdgd=Partially Degraded|Dgrd=Degraded\n") +
           tail + "AWB=Always WriteBack|" + end;
}

// ---- the VD detail report ----

std::string activeOperations(const VX_LD_PROGRESS& p) {
    char text[64];
    auto pct = [](const VX_PROGRESS& e) { return static_cast<int>(e.progress * 100u / 65535u); };
    auto show = [&](const char* what, uint32_t bit, const VX_PROGRESS& e, bool pausable) {
        if (pausable && (p.pausedOps & bit))
            std::snprintf(text, sizeof(text), "%s (paused)", what);
        else
            std::snprintf(text, sizeof(text), "%s (%d%%)", what, pct(e));
        return std::string(text);
    };
    if (p.activeOps & kLdOpCc) return show("Consistency Check", kLdOpCc, p.cc, true);
    if (p.activeOps & kLdOpFgi) return show("Initialization", kLdOpFgi, p.fgi, false);
    if (p.activeOps & kLdOpBgi) return show("Background Initialization", kLdOpBgi, p.bgi, true);
    if (p.activeOps & kLdOpRecon)
        return show(Resource::getInstance()->getTerm(Resource::TERM_RECON), kLdOpRecon, p.recon, true);
    if (p.activeOps & kLdOpErase) return show("Erase", kLdOpErase, p.cc, true);
    return "None";
}

// The GUID of the VD in the extended LD list; empty when it has none or the list fails.
std::string vdGuid(VdDataMfi& vd) {
    std::vector<uint8_t> head(40, 0);
    if (sendDcmd(vd.getController(), VX_DCMD_LD_LIST_EXT_GET, DcmdMbox(), head.data(), 40) != 0) return "";
    uint32_t total = 0, count = 0;
    std::memcpy(&total, head.data(), 4);
    if (total < 8 || total > (1u << 20)) return "";
    std::vector<uint8_t> list(total, 0);
    if (sendDcmd(vd.getController(), VX_DCMD_LD_LIST_EXT_GET, DcmdMbox(), list.data(), total) != 0) return "";
    std::memcpy(&count, list.data() + 4, 4);
    for (uint32_t i = 0; i < count && 8 + (i + 1) * 32ull <= total; ++i) {
        const uint8_t* e = list.data() + 8 + i * 32;
        if (e[0] != static_cast<uint8_t>(vd.targetId())) continue;
        std::string text;
        char hex[4];
        for (int b = 0; b < 24; ++b) {
            if (e[4 + b] == 0xFF) continue;
            std::snprintf(hex, sizeof(hex), e[4 + b] < 0x10 ? "0%x" : "%x", e[4 + b]);
            text += hex;
        }
        return text;
    }
    return "";
}

int32_t detail(VdDataMfi& vd, json::Object& out) {
    json::Object listRow;
    int32_t status = row(vd, listRow);
    if (status != 0) return status;
    Adapter* adapter = nullptr;
    uint32_t oem = 0;
    if (adapterOf(vd, &adapter) == 0) adapter->getOem(&oem);
    uint8_t id = static_cast<uint8_t>(vd.targetId());
    char key[64];
    std::snprintf(key, sizeof(key), "/c%d/v%d", cliIndex(vd), id);
    json::Array rows;
    rows.append(listRow);
    out[key] = rows;
    out.insert(json::Object::Member(json::kLegacyMessage, String(vdLegend(oem))));

    ArrayList<PhysicalDevice*> drives(32);
    status = vd.getDrives(&drives);
    if (status != 0) return low8(status);
    json::Array pdRows;
    PhysicalDevice* last = nullptr;
    for (uint16_t i = 0; i < drives.getCount(); ++i) {
        uint8_t missing = 0;
        status = drives.get(i)->isPdMissing(&missing);
        if (status != 0) return low8(status);
        if (missing) continue;
        json::Object pdRow;
        status = drives.get(i)->PdInfo(pdRow);
        if (status != 0) return low8(status);
        last = drives.get(i);
        if (!pdRow.empty()) pdRows.append(pdRow);
    }
    std::snprintf(key, sizeof(key), "PDs for VD %d", id);
    out[key] = pdRows;
    if (last != nullptr) out.insert(json::Object::Member(json::kLegacyMessage, String(last->getPdLegend())));

    uint8_t strip = 0;
    status = vd.getStripeSize(&strip);
    if (status != 0) return low8(status);
    const VX_LD_INFO* info = vd.cachedLdInfo();
    const VX_LD_PROPERTIES& pr = *vd.currentProperties();
    const VX_LD_PARAMETERS& pa = *vd.currentParameters();
    bool ssc = vd.isVdSSCD();
    json::Object props;
    if (!ssc) props["Strip Size"] = String(stripText(strip));
    if (info != nullptr) props["Number of Blocks"] = json::UInt64(info->size, json::kUInt64Integer);
    if (flag(adapter, &Adapter::isSupportEmulatedDrives)) {
        uint16_t emulated = 0;
        vd.isVdEmulated(&emulated);
        props[isOemTerminology() ? "VD has Emulated Drive" : "VD has Emulated PD"] = String(emulated ? "Yes" : "No");
    }
    uint8_t spans = 0, perSpan = 0, prl = 0, drivesInVd = 0;
    status = vd.getSpanDepth(&spans);
    if (status == 0) status = vd.getNumDrivesPerSpan(&perSpan);
    if (status == 0) status = vd.getPrl(&prl);
    if (status != 0) return low8(status);
    vd.getNumberOfDrives(&drivesInVd);
    if (flag(adapter, &Adapter::isEnhancedRaid1Esupported) && prl == 1 && drivesInVd > 2) {
        props["Span Depth"] = String("N/A");
        props["Number of Drives Per Span"] = String("N/A");
    } else {
        props["Span Depth"] = Integer(spans);
        props["Number of Drives Per Span"] = Integer(perSpan);
    }
    props["Write Cache(initial setting)"] =
        String(pr.defaultCachePolicy & kLdCacheWriteBack ? "WriteBack" : "WriteThrough");
    uint8_t disk = 0;
    status = vd.getDiskCachePolicy(&disk);
    if (status != 0) return low8(status);
    props["Disk Cache Policy"] = String(disk == 0 ? "Disk's Default" : disk == 1 ? "Enabled" : "Disabled");
    if (isOemTerminology()) {
        bool wb = pr.currentCachePolicy & kLdCacheWriteBack;
        const char* s = (pr.defaultCachePolicy & (kLdCacheWriteBack | kLdCacheWriteBackAlways)) && !wb ? "Temp-disabled"
                        : pr.currentCachePolicy & (kLdCacheWriteBack | kLdCacheWriteBackAlways)        ? "Enabled"
                                                                                                       : "Disabled";
        props["Write Cache Status"] = String(s);
    }
    uint8_t encryption = 0, pi = 0;
    status = vd.getEncryptionType(&encryption);
    if (status == 0 && adapter != nullptr) status = adapter->isPISupported(&pi);
    if (status != 0) return low8(status);
    props["Encryption"] = String(encryptionText(encryption));
    props[Resource::getInstance()->getTerm(Resource::TERM_PI)] = String(!pi            ? "None"
                                                                        : pa.piEnabled ? "Enabled"
                                                                                       : "Disabled");
    VX_LD_PROGRESS progress;
    std::memset(&progress, 0, sizeof(progress));
    status = vd.getVdProgress(reinterpret_cast<uint8_t*>(&progress));
    if (status != 0) return low8(status);
    props["Active Operations"] = String(activeOperations(progress));
    props["Exposed to OS"] = String(ssc || pr.accessPolicy == 15 || pr.accessPolicy == 14 ? "No" : "Yes");
    props["OS Drive Name"] = String("N/A");
    if (ssc) {
        std::vector<uint8_t> list;
        status = vd.getSscdTargetIdsList(&list);
        if (status != 0) return low8(status);
        std::vector<uint8_t> ids = associatedIds(list);
        std::string text;
        for (size_t i = 0; i < ids.size(); ++i) text += std::to_string(ids[i]) + (i + 1 < ids.size() ? "," : "");
        props["Target ID of associated VDs"] = String(ids.empty() ? "None" : text);
    }
    std::string date = "N/A", time = "N/A";
    if (vd.getVdCreatedDateTime(&date, &time) != 0) date = time = "N/A";
    props["Creation Date"] = String(date);
    props["Creation Time"] = String(time);
    info = vd.cachedLdInfo();
    uint8_t haFlags = info != nullptr ? info->haFlags : 0;
    if (flag(adapter, &Adapter::getMaxHANodes) > 1) {
        bool exclusive = vd.currentProperties()->ldFlags & 0x04;
        props["Host Access Policy"] =
            String(exclusive ? (haFlags & 0x04 ? "Exclusive to peer Controller" : "Exclusive") : "Shared");
        if (!exclusive) props["Peer Has Access"] = String(haFlags & 0x08 ? "NO" : "YES");
        std::string guid = vdGuid(vd);
        if (!guid.empty()) props["VD GUID"] = String(guid);
    }
    const VX_LD_PROPERTIES& cur = *vd.currentProperties();
    std::vector<uint8_t> mfc(76, 0);
    if (sendDcmd(vd.getController(), VX_DCMD_CTRL_MFC_DEFAULTS_GET, DcmdMbox(), mfc.data(), 0) == 0) {
        bool emulatedDrives = flag(adapter, &Adapter::isSupportEmulatedDrives);
        uint8_t force = 0, emulation = 0;
        vd.getForceEmulation(&force);
        if (flag(adapter, &Adapter::isForceEmulationSupported) && force) {
            if (emulatedDrives && (cur.ldFlags & 0x20)) props["Emulation type"] = String("512E-force");
        } else {
            vd.getEmulationType(&emulation);
            props["Emulation type"] = String(emulatedDrives && (mfc[66] & 0x04) && emulation == 1 ? "None" : "default");
        }
        uint16_t sscSize = 0;
        bool cb = flag(adapter, &Adapter::isCbsupported);
        status = adapter != nullptr ? adapter->getCurrentSSCSize(&sscSize) : -1;
        if (status != 0) return low8(status);
        bool cached = pa.sscdType != 0;
        if (!cached && sscSize != 0) {
            std::vector<uint8_t> list;
            if (vd.getSscdTargetIdsList(&list) == 0)
                for (uint8_t v : associatedIds(list)) cached = cached || v == id;
        }
        if (cb && !cached) {
            uint8_t size = 0, mode = 0;
            vd.getCachebypassType(&size, &mode);
            static const char* const sizes[] = {"Cachebypass-64k", "Cachebypass-128k", "Cachebypass-256k"};
            if (mode != 7 && size < 3) props["Cachebypass size"] = String(sizes[size]);
            static const char* const modes[] = {"Cachebypass Intelligent",
                                                "Cachebypass Standard",
                                                "Cachebypass Enable Custom Mode 1",
                                                "Cachebypass Enable Custom Mode 2",
                                                "Cachebypass Enable Custom Mode 3",
                                                nullptr,
                                                nullptr,
                                                "Cachebypass Disable"};
            if (modes[mode & 7] != nullptr) props["Cachebypass Mode"] = String(modes[mode & 7]);
        }
    }
    props["Is LD Ready for OS Requests"] = String(pa.notReadyForOs ? "No" : "Yes");
    if (info != nullptr) {
        char naa[40] = {};
        for (int i = 0; i < 16; ++i) std::snprintf(naa + 2 * i, 3, "%02x", info->naaId[i]);
        props["SCSI NAA Id"] = String(naa);
    }
    uint8_t unmapVd = 0, unmap = 0;
    if (adapter != nullptr && adapter->isUnmapVDSupported(&unmapVd) == 0 && adapter->getScsiUnmap(&unmap) == 0)
        props["Unmap Enabled"] = String(unmapVd && unmap ? (cur.ldFlags & 0x10 ? "Yes" : "No") : "N/A");
    std::snprintf(key, sizeof(key), "VD%d Properties", id);
    out[key] = props;
    return 0;
}

}  // namespace

int32_t VdDataMfi::VdInfo(json::Object& out) { return summary(*this, out); }
int32_t VdDataMfi::getVdInfo(json::Object& out) { return row(*this, out); }
int32_t VdDataMfi::getForeignVdInfo(json::Object& out) { return foreignRow(*this, out); }
int32_t VdDataMfi::getVdDetldInfo(json::Object& out) { return detail(*this, out); }
int32_t VdDataMfi::JbodInfoRow(json::Object& out) { return jbodRow(*this, out); }
int32_t VdDataMfi::getJbodDetldInfo(json::Object& out) { return jbodDetail(*this, out); }
std::string VdDataMfi::getVdLegend(uint32_t oemId) { return vdLegend(oemId); }
std::string VdDataMfi::getJbodEpdLegend(uint8_t epd) { return jbodEpdLegend(epd != 0); }

int32_t VdDataMfi::getVDOverAllHealth(uint32_t* health, uint32_t* reason) {
    int32_t status = getVxLdProperties();
    if (status != 0) return status;
    uint8_t state = ldParameters != nullptr ? ldParameters->state : static_cast<uint8_t>(kLdOptimal);
    *health = 0;
    if (state == kLdOffline) {
        *health = 3;
        *reason = 4;
    } else if (state == kLdPartiallyDegraded || state == kLdDegraded) {
        *health = 1;
        *reason = 5;
    }
    return 0;
}
