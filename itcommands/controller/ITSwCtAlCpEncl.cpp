// The enclosure table of an IT-family adapter's full report.
#include <memory>

#include "commands/common/ITUtils.h"
#include "itcommands/common/ITEnclRow.h"
#include "itcommands/controller/ITSwCtAlCp.h"

int ITSwCtAlCp::getEncInfoTable(uint8_t type, uint32_t ctrlId, json::Object& response) {
    std::unique_ptr<EnclListEntry[]> entries;
    uint32_t count = 0;
    int status = GetCLIEnclListFunc(type, ctrlId, &entries, &count, 1);
    if (status != 0) return status;
    std::unique_ptr<uint8_t[]> info(new uint8_t[ITUtils::kCtrlInfoSize]());
    status = ITUtils::getQxCtrlInfo(type, ctrlId, info.get());
    if (status != 0) return status;
    json::Array table;
    for (uint32_t i = 0; i < count; ++i) {
        json::Object row;
        buildEnclosureTableRow(type, ctrlId, entries[i], row);
        table.append(row);
    }
    if (!table.empty()) response["Enclosure Information"] = table;
    return 0;
}
