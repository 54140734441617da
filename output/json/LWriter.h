// Writes answer trees as the plain-text report: labelled lines, headings and tables.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "base/LinkedList.h"
#include "output/TextEscape.h"
#include "output/json/VisitingWriter.h"

namespace json {

class LWriter : public VisitingWriter {
public:
    LWriter();
    ~LWriter() override {}

    void write(const Object& value) override;
    void write(const Array& value) override;
    void write(const TrivialType_T<std::string>& value) override;
    void write(const TrivialType_T<long>& value) override;
    void write(const TrivialType_T<unsigned long long>& value) override;
    void write(const TrivialType_T<bool>& value) override;
    void write(const Null& value) override;
    void write(const UnknownElement& value) override;

    // Characters per line of wrapped text.
    static const size_t kWrapWidth = 48;

private:
    typedef std::vector<std::pair<std::string, const UnknownElement*>> Queue;

    static const uint32_t kNoColumn = 0xFFFFFFFFu;

    uint32_t columnOf(const std::string& name) const;
    void defineColumns(const Array& rows);
    void widenColumns(const Array& rows);
    void fillRow(const Object& row, Queue& queue);
    void writeRule();
    void writeHeader();
    void writeValues(const LinkedList<std::string>& cells);
    void writeCell(const std::string& text, size_t column);

    uint8_t inTable;
    LinkedList<int> columnWidths;
    LinkedList<std::string> columnNames;
    LinkedList<int> nestedCounters;
    LinkedList<int32_t> columnKinds;
    uint32_t columnGap;
    // Column of each member name of the table being written.
    std::unordered_map<std::string, uint32_t> columnIndex;
    // Writing the command status; the line feeds a text value keeps.
    bool inStatus;
    LineFeeds lineFeeds;
};

}  // namespace json
