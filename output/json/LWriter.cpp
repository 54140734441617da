// Text-table layout of answer trees.
#include "output/json/LWriter.h"

#include <cstdio>
#include <cstring>

#include "output/CommandStatus.h"

namespace json {

namespace {

const char* const kBeginTable = "Begin Table";
const char* const kEndTable = "End Table";
const char* const kObjectInformation = "Object Information";

void cellOf(const UnknownElement& e, std::string& text, int32_t& kind) {
    UnknownElement::const_toStringVisitor v;
    e.accept(v);
    text = v.text;
    kind = v.kind;
}

bool isContainer(const UnknownElement& e) { return e.isObject() || e.isArray(); }

std::string nestedLabel(const std::string& name, int number) {
    char buf[32];
    snprintf(buf, sizeof buf, " %d>", number);
    return "<" + name + buf;
}

bool endsWithAmp(const std::string& name) { return !name.empty() && name[name.size() - 1] == '&'; }

bool isSizeColumn(const std::string& name) { return name == "SIZE" || name == "Size" || name == "size"; }

}  // namespace

LWriter::LWriter() : inTable(0), columnGap(1) {}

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
            columnNames.pushBack(name);
            columnWidths.pushBack(static_cast<int>(text.size() > name.size() ? text.size() : name.size()));
            columnKinds.pushBack(kind);
            rowCells.pushBack(text);
            continue;
        }
        if (name != kLegacyMessage && name != kCommandStatusMember && name != kResponseDataMember) {
            if (isContainer(element)) {
                printf("\n%s%s", name.c_str(), " :\n");
                putChars('=', name.size());
                putChar('\n');
            } else {
                print(endsWithAmp(name) ? name.substr(0, name.size() - 1) : name);
                print(" = ");
            }
        }
        write(element);
        putChar('\n');
    }
}

void LWriter::defineColumns(const Object& first) {
    for (Object::const_iterator it = first.begin(); it != first.end(); ++it) {
        if (it->name == kLegacyMessage) continue;
        std::string text;
        int32_t kind = 0;
        cellOf(it->element, text, kind);
        columnNames.pushBack(it->name);
        columnWidths.pushBack(static_cast<int>(it->name.size()));
        nestedCounters.pushBack(0);
        columnKinds.pushBack(isSizeColumn(it->name) ? UnknownElement::kCellNumber : kind);
    }
}

void LWriter::widenColumns(const Array& rows) {
    uint32_t columns = columnNames.size();
    for (Array::const_iterator r = rows.begin(); r != rows.end(); ++r) {
        UnknownElement::ConstCastVisitor_T<Object> cast;
        r->accept(cast);
        if (cast.element == nullptr) continue;
        uint32_t i = 0;
        for (Object::const_iterator it = cast.element->begin(); it != cast.element->end() && i < columns; ++it) {
            if (it->name == kLegacyMessage) continue;
            std::string text;
            int32_t kind = 0;
            if (isContainer(it->element))
                text = nestedLabel(it->name, 999);
            else
                cellOf(it->element, text, kind);
            int& width = columnWidths.at(i);
            if (static_cast<int>(text.size()) > width) width = static_cast<int>(text.size());
            ++i;
        }
    }
}

void LWriter::fillRow(const Object& row, Queue& queue) {
    uint32_t columns = columnNames.size();
    // A member missing from this row shows as an empty cell.
    for (uint32_t i = 0; i < columns; ++i) columnNames.at(i).clear();
    uint32_t i = 0;
    for (Object::const_iterator it = row.begin(); it != row.end() && i < columns; ++it) {
        if (it->name == kLegacyMessage) continue;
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
        ++i;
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
    defineColumns(*firstObject.element);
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
    bool wrapped = value.getFlag() == kTextWrapped;
    if (wrapped) putChar('\n');
    for (size_t i = 0; i < text.size(); ++i) {
        putChar(text[i]);
        if (wrapped && (i + 1) % kWrapWidth == 0) putChar('\n');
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
