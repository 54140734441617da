// Writes answer trees as the plain-text report: labelled lines, headings and tables.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "base/LinkedList.h"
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

    void defineColumns(const Object& first);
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
};

}  // namespace json
