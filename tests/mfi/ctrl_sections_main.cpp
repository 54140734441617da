// Prints the full controller report's sections (the report's own table) of one controller of the
// simulated host through the real controller access and writers, for the golden tests.
// Usage: ctrl_sections <text|json> <controller index> [basic]
// With "basic" it prints the first block of the controller summary instead.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "access/Controller.h"
#include "access/ControllerId.h"
#include "access/ControllerMgmt.h"
#include "commands/system/SwCtAlCp.h"
#include "document/OemTerminology.h"
#include "document/Resource.h"
#include "document/json/Json.h"
#include "mfi/AdapterDataMfi.h"
#include "mfi/CtrlSections.h"
#include "model/Adapter.h"
#include "output/OutputSink.h"

// The health code belongs to the configuration source; the report shows it as given (optimal).
class OptimalCtrlData : public AdapterDataMfi {
public:
    using AdapterDataMfi::AdapterDataMfi;

protected:
    int32_t readControllerStatus(uint8_t* code) override {
        *code = 0;
        return 0;
    }
};

// Every section of the full report, with each builder's status; a section is named by its
// drive-term title where it has one.
static void printSections(AdapterDataMfi& data, Adapter& adapter) {
    data.getCtlrInfo();
    bool dualImage = data.ctrlInfoBitSet(2045, 0x08);
    json::Object answer;
    json::Object statuses;
    for (size_t i = 0; i < SwCtAlCp::kSectionCount; ++i) {
        const SwCtAlCp::ReportSection& s = SwCtAlCp::kSections[i];
        if (dualImage && s.shown == SwCtAlCp::kWithoutDualImages) continue;
        const char* name = s.oemTitle != nullptr ? s.oemTitle : s.title;
        json::Object section;
        int32_t status = (adapter.*s.build)(section);
        answer[name] = section;
        statuses[name] = json::Integer(status);
    }
    answer["Section Status"] = statuses;
    outputObject(answer);
}

int main(int argc, char** argv) {
    if (argc < 3) {
        fprintf(stderr, "usage: ctrl_sections <text|json> <controller index>\n");
        return 2;
    }
    initOutput();
    setGlobalOutputFormat(strcmp(argv[1], "json") == 0 ? kOutputJson : kOutputText);
    setControllerEntries(1);
    ControllerMgmt* mgmt = ControllerMgmt::getInstance();
    registerControllerMgmts();
    ArrayList<ControllerId*>* ids = mgmt->discoverControllers();
    ArrayList<Controller*>* controllers = ids != nullptr ? mgmt->createControllers(ids) : nullptr;
    uint16_t index = static_cast<uint16_t>(atoi(argv[2]));
    if (controllers == nullptr || index >= controllers->getCount()) {
        fprintf(stderr, "no controller %u\n", index);
        return 2;
    }
    Controller* controller = controllers->get(index);
    {
        AdapterDataMfi* owned = new OptimalCtrlData(controller, nullptr);
        AdapterDataMfi& data = *owned;
        Adapter adapter(owned, controller);
        // The terminology is chosen per controller before a command runs.
        uint32_t oem = 0;
        if (data.getOem(&oem) == 0 && oem == 3) {
            useControllerTerminology(oem);
            Resource::getInstance()->setTerminology(Resource::kAlternativeSet);
        }
        if (argc > 3 && std::strcmp(argv[3], "basic") == 0) {
            json::Object answer, basic;
            int32_t status = data.getBasicCtrlInfo(basic);
            answer["Basics"] = basic;
            answer["Status"] = json::Integer(status);
            outputObject(answer);
        } else {
            printSections(data, adapter);
        }
    }
    for (uint16_t i = 0; i < controllers->getCount(); ++i) controllers->get(i)->release();
    delete controllers;
    for (uint16_t i = 0; i < ids->getCount(); ++i) delete ids->get(i);
    delete ids;
    return 0;
}
