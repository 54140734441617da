// The property blocks that check controller capabilities: name, power saving, background
// initialisation, SSD caching, security, hiding, unmap, boot drive, protection information,
// cache bypass and emulation type.
#include <cstring>
#include <memory>

#include "command/KeyValue.h"
#include "command/KeyValueQuery.h"
#include "commands/config/AddVDCp.h"
#include "commands/vd/SetVdPropCp.h"
#include "document/Resource.h"
#include "model/Adapter.h"
#include "model/AdapterData.h"
#include "model/RaidElementId.h"
#include "model/VirtualDisk.h"

namespace {

const int32_t kRebootRequired = 116;

bool accepted(int32_t code) { return code == 0 || code == kRebootRequired; }

const char* word(Resource::Term term) { return Resource::getInstance()->getTerm(term); }

}  // namespace

// Taken by the controller, in effect after a reboot: a success row whose text says so.
void SetVdPropCp::rebootRequired(Walk& w, const std::string& property, const std::string& value) {
    const std::string text = getfwerrordescription(kRebootRequired);
    row(w, property, value, kRebootRequired, text);
    w.description = text;
    w.last = 0;
}

SetVdPropCp::Next SetVdPropCp::name(Walk& w) {
    if (w.options.count(TOKEN_NAME) > 1) {
        row(w, "Name", w.options.get(TOKEN_NAME, 1)->getValue(), -1, "Multiple names not accepted.");
        w.failure = true;
        return EndCommand;
    }
    const std::string text = w.options.get(TOKEN_NAME, 0)->getValueCStr();
    if (text.size() > 15) return refused(w, "Name", "", Resource::getInstance()->getMessage(75)), NextKey;
    stageAndWrite(w, "Name", text, w.vd->setName(text), "Failed to set Name ", Resource::getInstance()->getMessage(74));
    return NextKey;
}

SetVdPropCp::Next SetVdPropCp::dimmerSwitch(Walk& w) {
    const std::string fallback = "Failed to set DS Property";
    uint8_t supported = 0;
    int32_t code = w.adapter->isPsSupportedOnVDs(&supported);
    if (code != 0) return failed(w, "DS", "", code, fallback), NextKey;
    if (supported == 0) return refused(w, "DS", "", "DS not Supported"), NextKey;
    uint8_t options = 0;
    code = w.adapter->isPowerSavingsSupported(&options);
    if (code != 0) return failed(w, "DS", "", code, fallback), NextKey;
    if (options != 0xFF && (options & 0x08) != 0)
        return refused(w, "DS", "", message(76, w.objectWord), false), NextKey;
    const int32_t value = firstValue(w, TOKEN_DS);
    uint8_t policy = 6;
    const char* text = "MaxNoCache";
    if (value == TOKEN_DEFAULT) {
        policy = 0;
        text = "Default";
    } else if (value == TOKEN_MUXAUTO) {
        policy = 1;
        text = "Auto";
    } else if (value == TOKEN_NONE) {
        policy = 254;
        text = "None";
    } else if (value == TOKEN_MAX) {
        text = "Maximum";
        uint8_t withCache = 0;
        code = w.adapter->getSupportPSMaxWithCache(&withCache);
        if (code != 0) return failed(w, "DS", text, code, fallback), NextKey;
        policy = withCache ? 2 : 6;
    }
    stageAndWrite(w, "DS", text, w.vd->setPowerPolicy(policy), "Failed to set DS Policy", message(72, w.objectWord));
    return NextKey;
}

SetVdPropCp::Next SetVdPropCp::autoBgi(Walk& w) {
    const int32_t value = firstValue(w, TOKEN_AUTOBGI);
    if (value != TOKEN_ON && value != TOKEN_OFF) return NextKey;
    const bool on = value == TOKEN_ON;
    const std::string fallback = on ? "Failed to enable AutoBGI" : "Failed to disable AutoBGI";
    stageAndWrite(w, "AutoBGI", on ? "On" : "Off", w.vd->setNoBgi(on ? 0 : 1), fallback, fallback);
    return NextKey;
}

SetVdPropCp::Next SetVdPropCp::ssdCaching(Walk& w) {
    const int32_t value = firstValue(w, TOKEN_SSDCACHING);
    if (value != TOKEN_ON && value != TOKEN_OFF) return NextKey;
    const bool on = value == TOKEN_ON;
    // Off leaves the cache VD to the switch: it is the one holding this VD, not one named here.
    errorText->clear();
    std::unique_ptr<AddVDCp> creation(AddVDCp::createCp(w.ctrlType));
    const int code =
        creation != nullptr ? creation->enblDsblSSDCaching(w.ld, on ? 1 : 0, w.cp, on ? w.sscdId : 255) : -1;
    w.last = code;
    if (code != 0) {
        const std::string text = !errorText->empty() ? *errorText
                                 : on                ? "Failed to enable SSD caching"
                                                     : "Failed to disable SSD caching";
        row(w, "SSDCaching", on ? "On" : "Off", code, text);
        w.failure = true;
        w.description.clear();
        return NextKey;
    }
    row(w, "SSDCaching", on ? "On" : "Off", 0, w.description);
    return NextKey;
}

SetVdPropCp::Next SetVdPropCp::security(Walk& w) {
    uint8_t allowed = 0;
    w.vd->isVdValidToMakeSecure(&allowed);
    if (allowed != 1) return refused(w, "Security", "", "Not allowed"), NextKey;
    if (firstValue(w, TOKEN_SECURITY) != TOKEN_ON)
        return refused(w, "Security", "Off", "disabling security is not supported"), NextKey;
    const int32_t code = w.vd->makeSecure();
    if (code == kRebootRequired) return rebootRequired(w, "Security", "On"), NextKey;
    if (code != 0) return failed(w, "Security", "On", code, "Failed to enable security"), NextKey;
    row(w, "Security", "On", 0, w.description);
    w.last = 0;
    return NextKey;
}

SetVdPropCp::Next SetVdPropCp::hidden(Walk& w) {
    const int32_t value = firstValue(w, TOKEN_HIDE);
    if (value != TOKEN_ON && value != TOKEN_OFF) return NextKey;
    const bool on = value == TOKEN_ON;
    const int32_t code = on ? w.vd->hideVd() : w.vd->unhideVd();
    if (code == kRebootRequired) return rebootRequired(w, "Hidden", on ? "On" : "Off"), NextKey;
    if (code != 0)
        return failed(w, "Hidden", on ? "On" : "Off", code, on ? "Failed to hide" : "Failed to unhide"), NextKey;
    row(w, "Hidden", on ? "On" : "Off", 0, "-");
    w.description.clear();
    w.last = 0;
    return NextKey;
}

SetVdPropCp::Next SetVdPropCp::unmap(Walk& w) {
    const bool on = firstValue(w, TOKEN_UNMAP) == TOKEN_ON;
    const char* value = on ? "ON" : "OFF";
    uint8_t supported = 0;
    int32_t code = w.adapter->isUnmapVDSupported(&supported);
    if (code != 0) {
        w.last = code;
        return EndCommand;
    }
    if (supported == 0) return refused(w, "SCSI Unmap", value, "SCSI Unmap not supported."), NextKey;
    uint8_t enabled = 0;
    code = w.adapter->getScsiUnmap(&enabled);
    const std::string ctrl = word(Resource::TERM_CTRL);
    if (code != 0)
        return failed(w, "SCSI Unmap", value, code, "Failed to get " + ctrl + " Unmap Configuration."), NextKey;
    if (!enabled) {
        refused(w, "SCSI Unmap", value, "Unmap is disabled on the " + ctrl + ".");
        w.last = -1;
        return NextKey;
    }
    if (stageAndWrite(w, "SCSI Unmap", value, w.vd->setScsiUnmap(on ? 1 : 0), "Failed to set SCSI Unmap.",
                      "Failed to set SCSI Unmap."))
        w.description.clear();
    return NextKey;
}

SetVdPropCp::Next SetVdPropCp::bootDrive(Walk& w) {
    const bool on = firstValue(w, TOKEN_BOOTDRIVE) == TOKEN_ON;
    const char* value = on ? "On" : "Off";
    int32_t code = w.adapter->beginBIOSDataUpdate();
    if (code == 0 && !on) {
        // Only the boot drive itself gives up the boot device.
        VdId* id = nullptr;
        const int32_t read = w.adapter->getData()->getBootVdId(&id);
        std::unique_ptr<VdId> boot(id);
        if (read != 0) return failed(w, "Boot Drive", value, read, "Failed to modify Boot Drive setting."), NextKey;
        if (boot == nullptr || boot->getId() != w.ld)
            return refused(w, "Boot Drive", value, w.objectWord + " is not the Boot Drive."), NextKey;
    }
    if (code == 0) code = on ? w.adapter->setBootVd(w.vd) : w.adapter->unsetBootVd();
    if (code == 0) code = w.adapter->endBIOSDataUpdate();
    if (code != 0) return failed(w, "Boot Drive", value, code, "Failed to modify Boot Drive setting."), NextKey;
    row(w, "Boot Drive", value, 0, w.description);
    w.last = 0;
    return NextKey;
}

SetVdPropCp::Next SetVdPropCp::protection(Walk& w) {
    const std::string pi = word(Resource::TERM_PI);
    uint8_t supported = 0;
    if (w.adapter->isPISupported(&supported) != 0) supported = 0;
    if (supported != 1) return refused(w, pi, "", "Not Supported"), NextKey;
    const int32_t code = w.vd->disablePI();
    if (code != 0) return failed(w, pi, "Off", code, "Failed to disable " + pi), NextKey;
    row(w, pi, "Off", 0, w.description);
    w.last = 0;
    return NextKey;
}

SetVdPropCp::Next SetVdPropCp::cacheBypass(Walk& w) {
    const std::string sizeText = w.options.getAt(w.position)->getValue();
    uint8_t supported = 0;
    if (w.adapter->isCbsupported(&supported) != 0) supported = 0;
    if (supported != 1)
        return refused(w, "Cachebypass", sizeText, "Cachebypass is not supported on the Controller.."), NextKey;
    uint32_t disabled = 0;
    if (w.adapter->getCacheBypassState(&disabled) != 0) disabled = 0;
    if (disabled == 1) return refused(w, "Cachebypass", sizeText, "CacheBypass is disabled on controller"), NextKey;
    KeyValue* sizeOption = w.options.get(TOKEN_CACHEBYPASSSIZE, 0);
    KeyValue* modeOption = w.options.get(TOKEN_CACHEBYPASSMODE, 0);
    const uint8_t size = sizeOption != nullptr ? sizeOption->getUCharValue() : 0;
    const uint8_t mode = modeOption != nullptr ? modeOption->getUCharValue() : 0;
    if (mode > 7) return refused(w, "Cachebypass", sizeText, "range 0<=val<=7"), NextDrive;
    if (size > 2) return refused(w, "Cachebypass", sizeText, "range 0<=val<=2"), NextDrive;
    const int32_t set = w.vd->setCachebypass(size, mode);
    if (set != 0) return failed(w, "Cachebypass", sizeText, set, "Failed to set Cachebypass"), NextKey;
    const int32_t written = w.vd->endUpdate();
    if (!accepted(written)) return failed(w, "Cachebypass", sizeText, written, "Failed to set Cachebypass."), NextKey;
    const std::string text = getfwerrordescription(written);
    row(w, "Cachebypass", "", written, text);
    w.description = text;
    w.last = 0;
    return NextKey;
}

SetVdPropCp::Next SetVdPropCp::emulationType(Walk& w) {
    KeyValue* option = w.options.getAt(w.position);
    const std::string text = option->getValue();
    const uint8_t type = option->getUCharValue();
    uint8_t supported = 0;
    if (type == 2) {
        if (w.adapter->isForceEmulationSupported(&supported) != 0) supported = 0;
        if (supported != 1) return refused(w, "Emulation Type", text, Resource::getInstance()->getMessage(79)), NextKey;
    }
    if (option->getUIntValue() > 2) return refused(w, "Emulation Type", text, "Invalid Emulation Type."), NextKey;
    const bool defaultsEmulate = (w.mfc.flags64[2] & 0x04) != 0;
    supported = 0;
    if ((type != 0 || defaultsEmulate) && w.adapter->isSupportEmulatedDrives(&supported) != 0) supported = 0;
    if (supported != 1) return refused(w, "Emulation Type", text, Resource::getInstance()->getMessage(80)), NextKey;
    int32_t set = w.vd->setForceEmulation(type == 2 ? 1 : 0);
    if (set == 0) set = w.vd->setEmulationType(type == 2 ? 0 : (type & 1));
    const std::string fallback = "Failed to set Emulation Type.";
    stageAndWrite(w, "Emulation Type", text, set, fallback, fallback);
    return NextKey;
}
