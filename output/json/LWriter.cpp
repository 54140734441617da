// Text-table layout of answer trees.
#include "output/json/LWriter.h"

#include <cstdio>
#include <cstring>

#include "output/CommandStatus.h"
#include "output/TextEscape.h"

namespace json {

namespace {

const char* const kBeginTable = "Begin Table";
const char* const kEndTable = "End Table";
const char* const kObjectInformation = "Object Information";

void cellOf(const UnknownElement& e, std::string& text, int32_t& kind) {
    UnknownElement::const_toStringVisitor v;
    e.accept(v);
    text = visibleText(v.text);
    kind = v.kind;
}

bool isContainer(const UnknownElement& e) { return e.isObject() || e.isArray(); }

std::string nestedLabel(const std::string& name, int number) {
    char buf[32];
    snprintf(buf, sizeof buf, " %d>", number);
    return "<" + visibleText(name) + buf;
}

bool endsWithAmp(const std::string& name) { return !name.empty() && name[name.size() - 1] == '&'; }

// Calls cell for every member of every row that is an object, except legacy messages.
template <typename Cell>
void forEachCell(const Array& rows, Cell cell) {
    for (Array::const_iterator r = rows.begin(); r != rows.end(); ++r) {
        UnknownElement::ConstCastVisitor_T<Object> row;
        r->accept(row);
        if (row.element == nullptr) continue;
        for (Object::const_iterator it = row.element->begin(); it != row.element->end(); ++it)
            if (it->name != kLegacyMessage) cell(*it);
    }
}

bool isSizeColumn(const std::string& name) { return name == "SIZE" || name == "Size" || name == "size"; }

}  // namespace

LWriter::LWriter() : inTable(0), columnGap(1), inStatus(false), lineFeeds(kKeepEndLineFeeds) {}

void LWriter::write(const UnknownElement& value) { value.accept(*this); }

void LWriter::write(const Object& value) {
    if (value.empty()) return;
    bool tableMode = false;
    LinkedList<std::string> rowCells;
    for (Object::const_iterator it = value.begin(); it != value.end(); ++it) {
        const std::string& name = it->name;
        const UnknownElement& element = it->element;
        if (name == kBeginTable) {
            tableMode = true;
            columnNames.clear();
            columnWidths.clear();
            columnKinds.clear();
            rowCells.clear();
            continue;
        }
        if (name == kEndTable) {
            tableMode = false;
            writeHeader();
            writeRule();
            writeValues(rowCells);
            continue;
        }
        if (name == kObjectInformation) continue;
        if (tableMode) {
            std::string text;
            int32_t kind = 0;
            cellOf(element, text, kind);
            std::string heading = visibleText(name);
            columnNames.pushBack(heading);
            columnWidths.pushBack(static_cast<int>(text.size() > heading.size() ? text.size() : heading.size()));
            columnKinds.pushBack(kind);
            rowCells.pushBack(text);
            continue;
        }
        if (name != kLegacyMessage && name != kCommandStatusMember && name != kResponseDataMember) {
            std::string label =
                visibleText(endsWithAmp(name) && !isContainer(element) ? name.substr(0, name.size() - 1) : name);
            if (isContainer(element)) {
                printf("\n%s%s", label.c_str(), " :\n");
                putChars('=', label.size());
                putChar('\n');
            } else {
                print(label);
                print(" = ");
            }
        }
        // Free text and the command status keep their own line breaks.
        const bool wasStatus = inStatus;
        if (name == kCommandStatusMember) inStatus = true;
        lineFeeds = inStatus || name == kLegacyMessage ? kKeepLineFeeds : kKeepEndLineFeeds;
        write(element);
        inStatus = wasStatus;
        lineFeeds = kKeepEndLineFeeds;
        putChar('\n');
    }
}

uint32_t LWriter::columnOf(const std::string& name) const {
    std::unordered_map<std::string, uint32_t>::const_iterator it = columnIndex.find(name);
    return it == columnIndex.end() ? kNoColumn : it->second;
}

void LWriter::defineColumns(const Array& rows) {
    forEachCell(rows, [this](const Object::Member& m) {
        if (columnIndex.count(m.name) != 0) return;
        std::string text;
        int32_t kind = 0;
        cellOf(m.element, text, kind);
        std::string heading = visibleText(m.name);
        columnIndex[m.name] = columnNames.size();
        columnNames.pushBack(heading);
        columnWidths.pushBack(static_cast<int>(heading.size()));
        nestedCounters.pushBack(0);
        columnKinds.pushBack(isSizeColumn(m.name) ? UnknownElement::kCellNumber : kind);
    });
}

void LWriter::widenColumns(const Array& rows) {
    forEachCell(rows, [this](const Object::Member& m) {
        std::string text;
        int32_t kind = 0;
        if (isContainer(m.element))
            text = nestedLabel(m.name, 999);
        else
            cellOf(m.element, text, kind);
        const uint32_t i = columnOf(m.name);
        if (i == kNoColumn) return;
        int& width = columnWidths.at(i);
        if (static_cast<int>(text.size()) > width) width = static_cast<int>(text.size());
    });
}

void LWriter::fillRow(const Object& row, Queue& queue) {
    uint32_t columns = columnNames.size();
    // A member missing from this row shows as an empty cell.
    for (uint32_t i = 0; i < columns; ++i) columnNames.at(i).clear();
    for (Object::const_iterator it = row.begin(); it != row.end(); ++it) {
        if (it->name == kLegacyMessage) continue;
        const uint32_t i = columnOf(it->name);
        if (i == kNoColumn) continue;
        int& counter = nestedCounters.at(i);
        std::string text;
        int32_t kind = 0;
        if (isContainer(it->element)) {
            text = nestedLabel(it->name, counter);
            queue.push_back(std::make_pair(text, &it->element));
        } else {
            cellOf(it->element, text, kind);
        }
        columnNames.at(i) = text;
        ++counter;
    }
}

void LWriter::write(const Array& value) {
    if (inTable != 0 || value.empty()) return;
    inTable = 1;
    putChar('\n');
    const UnknownElement& first = *value.begin();
    UnknownElement::ConstCastVisitor_T<Object> firstObject;
    first.accept(firstObject);
    if (firstObject.element == nullptr) {
        inTable = 0;
        return;
    }
    columnKinds.clear();
    columnNames.clear();
    columnWidths.clear();
    nestedCounters.clear();
    columnIndex.clear();
    defineColumns(value);
    widenColumns(value);
    writeRule();
    writeHeader();
    writeRule();
    Queue queue;
    for (Array::const_iterator r = value.begin(); r != value.end(); ++r) {
        UnknownElement::ConstCastVisitor_T<Object> cast;
        r->accept(cast);
        if (cast.element == nullptr) continue;
        fillRow(*cast.element, queue);
        writeValues(columnNames);
    }
    writeRule();
    inTable = 0;
    columnIndex.clear();
    for (const auto& q : queue) {
        printf("\n%s:\n", q.first.c_str());
        putChars('=', q.first.size());
        putChar('\n');
        write(*q.second);
    }
}

void LWriter::writeRule() {
    for (uint32_t i = 0; i < columnWidths.size(); ++i)
        putChars('-', static_cast<size_t>(columnWidths.itemAt(i)) + columnGap);
    putChar('\n');
}

void LWriter::writeCell(const std::string& text, size_t column) {
    int width = columnWidths.itemAt(static_cast<uint32_t>(column));
    size_t pad = static_cast<int>(text.size()) < width ? static_cast<size_t>(width) - text.size() : 0;
    bool right = columnKinds.itemAt(static_cast<uint32_t>(column)) == UnknownElement::kCellNumber;
    if (right) putChars(' ', pad);
    print(text);
    if (!right) putChars(' ', pad);
    putChars(' ', columnGap);
}

void LWriter::writeHeader() {
    for (uint32_t i = 0; i < columnNames.size(); ++i) {
        const std::string& name = columnNames.itemAt(i);
        writeCell(endsWithAmp(name) ? std::string(name.size(), ' ') : name, i);
    }
    putChar('\n');
}

void LWriter::writeValues(const LinkedList<std::string>& cells) {
    for (uint32_t i = 0; i < columnWidths.size(); ++i) writeCell(cells.itemAt(i), i);
    putChar('\n');
}

void LWriter::write(const TrivialType_T<std::string>& value) {
    const std::string& text = value.getValue();
    if (value.getFlag() != kTextWrapped) {
        print(visibleText(text, lineFeeds));
        return;
    }
    putChar('\n');
    for (size_t at = 0; at < text.size(); at += kWrapWidth) {
        const bool last = at + kWrapWidth >= text.size();
        print(visibleText(text.substr(at, kWrapWidth),
                          last || lineFeeds == kKeepLineFeeds ? lineFeeds : kEscapeLineFeeds));
        if (at + kWrapWidth <= text.size()) putChar('\n');
    }
}

void LWriter::write(const TrivialType_T<long>& value) {
    long v = value.getValue() < 0 ? 255 : value.getValue();
    if (value.getFlag() == 0)
        printf("%ld", v);
    else
        printf("0x%lX", v);
}

void LWriter::write(const TrivialType_T<unsigned long long>& value) { print(uint64Text(value)); }

void LWriter::write(const TrivialType_T<bool>& value) { print(value.getValue() ? "true" : "false"); }

void LWriter::write(const Null&) { print("null"); }

}  // namespace json
