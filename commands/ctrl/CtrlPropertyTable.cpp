// The single-getter controller properties as data, and their value texts.
#include "commands/ctrl/CtrlPropertyTable.h"

#include <cstdio>

#include "command/TokenIds.h"
#include "model/Adapter.h"

namespace ctrlprops {

#define P8(token, label, oem, getter, form, failure) \
    { token, label, oem, &Adapter::getter, nullptr, nullptr, form, failure }
#define P16(token, label, getter, form, failure) \
    { token, label, nullptr, nullptr, &Adapter::getter, nullptr, form, failure }
#define P32(token, label, getter, form, failure) \
    { token, label, nullptr, nullptr, nullptr, &Adapter::getter, form, failure }

const PropertyCase propertyCases[] = {
    P8(TOKEN_BGIRATE, "BGI Rate", nullptr, getbgiRate, ValueForm::Percent, "getbgiRate failed"),
    P8(TOKEN_RECONRATE, "ReconRate", "TransRate", getreconRate, ValueForm::Percent, "get%s failed"),
    P8(TOKEN_SPINUPDRVCNT, "Spin Up Drive Count", nullptr, getspinupDriveCount, ValueForm::Number,
       "getSpinupDriveCount failed"),
    P8(TOKEN_SPINUPDELAY, "Spin Up Delay", nullptr, getspinupDelay, ValueForm::Seconds, "getspinupDelay failed"),
    P32(TOKEN_CACHEFLUSH, "Cache Flush", getCacheBypassState, ValueForm::DisabledWhenOne, "getCacheBypassState failed"),
    P8(TOKEN_ECCBUCKETSIZE, "EccBucketSize", nullptr, getEccBucketSize, ValueForm::Number, "getEccBucketSize failed"),
    P16(TOKEN_ECCBUCKETLEAKRATE, "EccBucketLeakRate", getEccBucketLeakRate, ValueForm::Minutes,
        "getEccBucketLeakRate failed"),
    P8(TOKEN_ABORTCCONERROR, "AbortCCOnError", nullptr, getAbortCCOnError, ValueForm::OnWhenOne,
       "getAbortCCOnError failed"),
    P8(TOKEN_ALLOWBOOTWITHPINNEDCACHE, "Boot With Pinned Cache", nullptr, getBootWithPinnedCacheState,
       ValueForm::OnWhenOne, "getBootWithPinnedCacheState failed"),
    P32(TOKEN_LOADBALANCE, "Load Balance", getLoadBalanceState, ValueForm::LoadBalance, "getLoadBalanceState failed"),
    P32(TOKEN_USEFDEONLYENCRYPT, "Use FDE Only Encrypt", getUseFDEOnlyEncrypt, ValueForm::OnWhenOne,
        "getUseFDEOnlyEncrypt failed"),
    P8(TOKEN_REBUILDRATE, "Rebuildrate", nullptr, getRebuildRate, ValueForm::Percent, "getRebuildRate failed"),
    P8(TOKEN_PATROLREADRATE, "Patrol Read Rate", nullptr, getpatrolReadRate, ValueForm::Percent,
       "Failed to get Patrol Read Rate"),
    P8(TOKEN_CCRATE, "CC Rate", nullptr, getccRate, ValueForm::Percent, "getccRate failed"),
    P8(TOKEN_SGPIOFORCE, "SGPIOFORCE", nullptr, getForceSGPIO, ValueForm::OnWhenSet, "SGPIOFORCE failed"),
    P8(TOKEN_AUTOREBUILD, "AutoRebuild", nullptr, getautoRbldState, ValueForm::OffWhenOne, "getautoRbldState failed"),
    P16(TOKEN_SMARTPOLLINTERVAL, "SmartPollInterval", getpredFailPollInterval, ValueForm::PollSeconds,
        "getpredFailPollInterval failed"),
};
#undef P8
#undef P16
#undef P32

const size_t propertyCaseCount = sizeof(propertyCases) / sizeof(propertyCases[0]);

const PropertyCase* findCase(uint16_t token) {
    for (size_t i = 0; i < propertyCaseCount; ++i)
        if (propertyCases[i].token == token) return &propertyCases[i];
    return nullptr;
}

int32_t readValue(const PropertyCase& c, Adapter* adapter, uint32_t* value) {
    int32_t status = -1;
    if (c.get8 != nullptr) {
        uint8_t v = 0;
        status = (adapter->*c.get8)(&v);
        *value = v;
    } else if (c.get16 != nullptr) {
        uint16_t v = 0;
        status = (adapter->*c.get16)(&v);
        *value = v;
    } else if (c.get32 != nullptr) {
        status = (adapter->*c.get32)(value);
    }
    return status;
}

std::string valueText(ValueForm form, uint32_t value) {
    char text[32];
    switch (form) {
        case ValueForm::Percent:
            snprintf(text, sizeof(text), "%u%%", value);
            return text;
        case ValueForm::Number:
            snprintf(text, sizeof(text), "%u", value);
            return text;
        case ValueForm::Seconds:
            snprintf(text, sizeof(text), "%u second(s)", value);
            return text;
        case ValueForm::Minutes:
            snprintf(text, sizeof(text), "%u min", value);
            return text;
        case ValueForm::PollSeconds:
            snprintf(text, sizeof(text), "%u sec", value);
            return text;
        case ValueForm::DisabledWhenOne:
            return value == 1 ? "Disabled" : "Enabled";
        case ValueForm::OnWhenOne:
            return value == 1 ? "ON" : "OFF";
        case ValueForm::OnWhenSet:
            return value != 0 ? "ON" : "OFF";
        case ValueForm::OffWhenOne:
            return value == 1 ? "OFF" : "ON";
        case ValueForm::LoadBalance:
            return value == 0 ? "ON" : value == 1 ? "OFF" : "";
    }
    return "";
}

}  // namespace ctrlprops
