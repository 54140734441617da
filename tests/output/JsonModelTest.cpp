// The json document model: member order, repeated legacy messages, conversions, equality.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "document/json/Json.h"

using namespace json;

namespace {

// Exercises the in-memory json document: objects that keep the order of insertion, arrays that
// grow when written to, elements that change kind on demand, and copies, moves and comparisons of
// subtrees. The checks read values through cell, which runs the text visitor over an element, and
// member order through names. Misuse of a read-only container prints a line on standard error and
// still hands back a usable value, so those tests capture that stream. Access through a modifiable
// reference instead creates or replaces what it needs without a message.
std::vector<std::string> names(const Object& o) {
    std::vector<std::string> out;
    for (Object::const_iterator it = o.begin(); it != o.end(); ++it) out.push_back(it->name);
    return out;
}

// Null and the containers have texts of their own, such as <Null> and <Array>, so an element of
// the wrong kind shows up in the comparison.
std::string cell(const UnknownElement& e) {
    UnknownElement::const_toStringVisitor v;
    e.accept(v);
    return v.text;
}

}  // namespace

// Assigning to an existing name replaces the value in place, so "A" stays first. The legacy
// message name is the exception: with a text already stored, a further assignment adds another
// member, which gives entries at positions 2, 4 and 5.
TEST(JsonObject, ReassignKeepsPositionAndLegacyMessagesRepeatInOrder) {
    Object o;
    o["A"] = Integer(1);
    o[kLegacyMessage] = String("one");
    o["B"] = Integer(2);
    o[kLegacyMessage] = String("two");
    o["A"] = String("again");
    o[kLegacyMessage] = String("three");
    EXPECT_EQ(names(o), (std::vector<std::string>{"A", "Legacy Message", "B", "Legacy Message", "Legacy Message"}));
    EXPECT_EQ(cell(o["A"]), "again");
    std::vector<std::string> texts;
    // Walked by iterator, because o[kLegacyMessage] would add a further member here instead of
    // returning a stored one.
    for (Object::iterator it = o.begin(); it != o.end(); ++it)
        if (it->name == kLegacyMessage) texts.push_back(cell(it->element));
    EXPECT_EQ(texts, (std::vector<std::string>{"one", "two", "three"}));
}

// "A" clashes: it is reported once and the target keeps its 1, not the 2. The other two members
// are added behind it in the order of the source.
TEST(JsonObject, InsertAllReportsDuplicateOnceOnStandardErrorAndKeepsFirst) {
    Object target, source;
    target["A"] = Integer(1);
    source["A"] = Integer(2);
    source["B"] = Integer(3);
    source[kLegacyMessage] = String("note");
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    target.insertAll(source);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "\nObject member already exists\n");
    EXPECT_EQ(names(target), (std::vector<std::string>{"A", "B", "Legacy Message"}));
    EXPECT_EQ(cell(target["A"]), "1");
}

// Nothing can be created through a const container, so each of the three misuses prints one
// message and returns an empty value: a null for the absent member, an empty array for the string,
// a null for an index into an empty array.
TEST(JsonObject, ReadOnlyMisusesReportAndHandBackEmptyValues) {
    const Object o;
    testing::internal::CaptureStderr();
    const UnknownElement& missing = o["none"];
    EXPECT_EQ(cell(missing), "<Null>");
    const UnknownElement text = String("x");
    const Array& bad = text;
    EXPECT_TRUE(bad.empty());
    const Array empty;
    EXPECT_EQ(cell(empty[3]), "<Null>");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "\nObject member not found\n\nBad Cast\n\nArray out of bounds\n");
}

// Writing index 5 of an empty array makes six elements, 0 to 4 being null. resize(2) does not
// shrink it: the size stays 6.
TEST(JsonArray, IndexingExtendsWithNullsAndReadOnlyClampsToLast) {
    Array a;
    a[5] = Integer(7);
    ASSERT_EQ(a.size(), 6u);
    for (size_t i = 0; i < 5; ++i) EXPECT_EQ(cell(a[i]), "<Null>");
    // The const reference selects the read-only operator[], which reports index 9 and returns the
    // last element, the 7 at index 5. Through a itself the same index would extend the array.
    const Array& ca = a;
    testing::internal::CaptureStderr();
    EXPECT_EQ(cell(ca[9]), "7");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "\nArray out of bounds\n");
    a.resize(2);
    EXPECT_EQ(a.size(), 6u);
}

// Asking a modifiable element for another kind discards its value: the string becomes an empty
// object, with nothing printed on either stream.
TEST(JsonElement, ModifiableConversionReplacesSilently) {
    UnknownElement e = String("text");
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    Object& o = e;
    EXPECT_TRUE(o.empty());
    e["A"] = Integer(1);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_TRUE(e.isObject());
    EXPECT_EQ(cell(e["A"]), "1");
}

// The source lies inside the element being overwritten, so its value has to be secured before the
// old content goes.
TEST(JsonElement, AssigningFromOwnMemberKeepsACopy) {
    UnknownElement e;
    e["inner"]["x"] = Integer(4);
    e = e["inner"];
    EXPECT_EQ(cell(e["x"]), "4");
    Object copy = e;
    EXPECT_EQ(names(copy), (std::vector<std::string>{"x"}));
}

// The format given with a number decides its text: 26 with kIntHex is 0x1A. A UInt64 without a
// format prints with two decimals, as 0 gives 0.00; with kUInt64Integer it prints as a signed
// integer, so the largest value gives -1. Numbers report kCellNumber, the other kinds kCellText.
TEST(JsonElement, TextConversionTable) {
    struct Case {
        UnknownElement element;
        std::string text;
        int kind;
    } cases[] = {
        {Integer(-1), "255", UnknownElement::kCellNumber},
        {Integer(26, kIntHex), "0x1A", UnknownElement::kCellNumber},
        {Integer(255, kIntHex), "0xFF", UnknownElement::kCellNumber},
        {UInt64(0), "0.00", UnknownElement::kCellNumber},
        {doubleBits(2.5), "2.50", UnknownElement::kCellNumber},
        {UInt64(18446744073709551615ull, kUInt64Integer), "-1", UnknownElement::kCellNumber},
        {UInt64(42, kUInt64Integer), "42", UnknownElement::kCellNumber},
        {String("abc"), "abc", UnknownElement::kCellText},
        {Boolean(true), "true", UnknownElement::kCellText},
        {Null(), "<Null>", UnknownElement::kCellText},
        {Array(), "<Array>", UnknownElement::kCellText},
        {Object(), "<Object>", UnknownElement::kCellText},
    };
    for (const Case& c : cases) {
        UnknownElement::const_toStringVisitor v;
        c.element.accept(v);
        EXPECT_EQ(v.text, c.text);
        EXPECT_EQ(v.kind, c.kind) << c.text;
    }
}

// Containers compare by kind alone, so an empty array equals one with an element; == cannot be
// used to detect changed contents. For scalars the value counts but the format does not: 5 equals
// 5 in hex, while Integer 5 and UInt64 5 differ in kind.
TEST(JsonElement, EqualityComparesKindAndScalarValueOnly) {
    Array a1, a2;
    a2.append(Integer(1));
    Object o;
    o["x"] = Integer(1);
    EXPECT_TRUE(UnknownElement(a1) == UnknownElement(a2));
    EXPECT_FALSE(UnknownElement(a1) == UnknownElement(o));
    EXPECT_TRUE(UnknownElement(Object()) == UnknownElement(o));
    EXPECT_TRUE(UnknownElement(Integer(5)) == UnknownElement(Integer(5, kIntHex)));
    EXPECT_FALSE(UnknownElement(Integer(5)) == UnknownElement(UInt64(5, kUInt64Integer)));
    EXPECT_FALSE(UnknownElement(String("a")) == UnknownElement(String("b")));
    EXPECT_TRUE(UnknownElement(Null()) == UnknownElement());
}

// The visitor's pointer is set if the visited value has the visitor's own type and stays null
// otherwise, so it must be checked before use.
TEST(JsonElement, CastVisitorTellsTheKind) {
    UnknownElement e = Boolean(true);
    UnknownElement::CastVisitor_T<Boolean> isBool;
    UnknownElement::CastVisitor_T<Integer> isInt;
    e.accept(isBool);
    e.accept(isInt);
    ASSERT_NE(isBool.element, nullptr);
    EXPECT_TRUE(isBool.element->getValue());
    EXPECT_EQ(isInt.element, nullptr);
}

// erase returns the position after the removed member, here "B". Erasing end() is allowed and
// gives end() back.
TEST(JsonContainers, EraseRemovesTheElementAtThePosition) {
    Object o;
    o["A"] = Integer(1);
    o["B"] = Integer(2);
    Object::iterator next = o.erase(o.find("A"));
    EXPECT_EQ(next->name, "B");
    EXPECT_EQ(names(o), (std::vector<std::string>{"B"}));
    EXPECT_TRUE(o.erase(o.end()) == o.end());
    Array a;
    a.append(Integer(1));
    a.append(Integer(2));
    a.erase(a.begin());
    ASSERT_EQ(a.size(), 1u);
    EXPECT_EQ(cell(a[0]), "2");
}

// A move leaves a null element, or an empty Object or Array, behind. The emptied one can be used
// again: writing source["y"] turns it into an object.
TEST(JsonElement, MovesHandTheSubtreeOverAndLeaveANull) {
    UnknownElement source;
    source["rows"][1]["x"] = Integer(4);
    UnknownElement taken(std::move(source));
    EXPECT_EQ(cell(taken["rows"][1]["x"]), "4");
    EXPECT_EQ(cell(source), "<Null>");
    source["y"] = String("reused");
    EXPECT_EQ(cell(source["y"]), "reused");

    UnknownElement target = String("old");
    target = std::move(taken);
    EXPECT_TRUE(target.isObject());
    EXPECT_EQ(cell(taken), "<Null>");

    Object row;
    row["A"] = Integer(1);
    Array rows;
    rows.append(std::move(row));
    EXPECT_TRUE(row.empty());
    Object table;
    table["LIST"] = std::move(rows);
    EXPECT_TRUE(rows.empty());
    EXPECT_EQ(cell(table["LIST"][0]["A"]), "1");
}

// The moved value is part of its own destination, so it must be taken out before the old content
// is dropped. "other" disappears and the members of "inner" become those of e.
TEST(JsonElement, MovingFromOwnMemberKeepsTheMember) {
    UnknownElement e;
    e["inner"]["x"] = Integer(4);
    e["other"] = Integer(5);
    e = std::move(e["inner"]);
    EXPECT_EQ(names(e), (std::vector<std::string>{"x"}));
    EXPECT_EQ(cell(e["x"]), "4");

    Array outer;
    // This reference is used again after outer.append below, so the test relies on the inner array
    // staying in place while the outer one grows.
    Array& inner = outer[0];
    inner.append(String("kept"));
    outer.append(Integer(1));
    outer = std::move(inner);
    ASSERT_EQ(outer.size(), 1u);
    EXPECT_EQ(cell(outer[0]), "kept");
}

// Empty elements must not share a null that a write could reach: turning a into an object may not
// show in any other element. Taking a modifiable Null& from b is part of the test, since it hands
// out a reference to b's null.
TEST(JsonElement, EmptyElementsStayNullWhenAnotherOneChanges) {
    UnknownElement a, b;
    Null& n = b;
    (void)n;
    Object& o = a;
    o["A"] = Integer(1);
    // Created after a was changed, so a null altered for everyone would show up in new elements as
    // well.
    UnknownElement c;
    UnknownElement copy(b);
    for (const UnknownElement* e : {&b, &c, &copy}) EXPECT_EQ(cell(*e), "<Null>");
    EXPECT_EQ(cell(a["A"]), "1");
    b = Integer(2);
    EXPECT_EQ(cell(b), "2");
    EXPECT_EQ(cell(c), "<Null>");
}

TEST(JsonContainers, MovingAppendAndInsertFindWhatCopiesFind) {
    // Both return the first element equal to the new one; an object equals any object.
    Array copied, moved;
    for (Array* a : {&copied, &moved}) {
        a->append(Integer(1));
        a->append(String("s"));
    }
    const UnknownElement one = Integer(1), fresh = Integer(3);
    // The second 1 is added although begin(), the first equal element, is returned. The 3 equals
    // nothing earlier, so its own position comes back; 1, s, 1, 3 make the size 4.
    EXPECT_TRUE(copied.append(one) == copied.begin());
    EXPECT_TRUE(moved.append(UnknownElement(Integer(1))) == moved.begin());
    Array::iterator last = copied.append(fresh);
    EXPECT_EQ(cell(*last), "3");
    last = moved.append(UnknownElement(Integer(3)));
    EXPECT_EQ(cell(*last), "3");
    EXPECT_EQ(copied.size(), 4u);
    EXPECT_EQ(moved.size(), 4u);

    Object o;
    // This adds a null member. The next line adds a second null, but the search for an equal
    // member stops at the first one, so the text lands there and the new member stays null.
    o[kLegacyMessage];
    o[kLegacyMessage] = String("lands on the earlier null");
    std::vector<std::string> texts;
    for (Object::iterator it = o.begin(); it != o.end(); ++it) texts.push_back(cell(it->element));
    EXPECT_EQ(texts, (std::vector<std::string>{"lands on the earlier null", "<Null>"}));

    testing::internal::CaptureStderr();
    // A further legacy message is added without a report and its own position returned. The second
    // "A" is reported, and the position returned is that of the stored member, still 1.
    Object::iterator kept = o.insert(Object::Member(kLegacyMessage, String("third")));
    o["A"] = Integer(1);
    Object::iterator twice = o.insert(Object::Member("A", Integer(2)));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "\nObject member already exists\n");
    EXPECT_EQ(kept->name, kLegacyMessage);
    EXPECT_EQ(cell(kept->element), "third");
    EXPECT_EQ(cell(twice->element), "1");
}
