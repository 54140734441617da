// Prints fixture answer trees through the real writers and sink, for the golden tests.
// Usage: output_render <fixture> <text|json> [controllers]
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "output/OutputSink.h"

using namespace json;

namespace {

// Builds fixed answer trees and sends them through the real output path, so that the printed text
// or JSON can be compared with stored results. main starts the output, sets the format and the
// number of controllers, and only then hands over one answer for each controller. fixture picks
// the tree by name; an unknown name ends the process with exit code 2, the code also returned when
// arguments are missing.
Object basics() {
    Object row;
    row["A"] = Integer(1);
    row["Name"] = String("x");
    Array rows;
    rows.append(row);
    Object answer;
    answer["Basics"] = rows;
    return answer;
}

Object drives() {
    Object status;
    status["CLI Version"] = String("1.2.3.4 Jan 01, 2026");
    status["Controller"] = Integer(0);
    status["Status Code"] = Integer(-1);
    status["Status"] = String("Success");
    status["Description"] = String("None");
    status["Object Information"] = String("hidden in text");

    Array table;
    const char* states[] = {"Onln", "UGood", "Offln"};
    for (int i = 0; i < 3; ++i) {
        Object row;
        // The ids 0, 50 and 100 have one, two and three digits, so the column holds values of
        // different widths.
        row["ID"] = Integer(i * 50);
        row["State"] = String(states[i]);
        row["Size"] = String(i == 0 ? "1.000 TB" : "3.637 TB");
        row["DG&"] = String(i == 2 ? "-" : "0");
        row["Mask"] = Integer(255, kIntHex);
        row[kLegacyMessage] = String("not a column");
        table.append(row);
    }
    Object data;
    data["Drive Information"] = table;
    data[kLegacyMessage] = String("Legend: Onln=Online");
    // The same key is assigned a second time, so the output depends on how Object treats a
    // repeated key.
    data[kLegacyMessage] = String("UGood=Unconfigured Good");
    // 100 characters without a space, so wrapping finds no word boundary to break at.
    data["Note"] = String(std::string(48, 'a') + std::string(48, 'b') + "cdef", kTextWrapped);
    data["Begin Table"] = Null();
    data["Ctl"] = Integer(0);
    data["Model"] = String("VX-9400");
    data["Temp"] = doubleBits(41.5);
    data["End Table"] = Null();
    data["Ready"] = Boolean(true);

    Object answer;
    answer["Command Status"] = status;
    answer["Response Data"] = data;
    return answer;
}

Object groups() {
    Array table;
    for (int dg = 0; dg < 2; ++dg) {
        Array pds;
        for (int s = 0; s < 2; ++s) {
            Object pd;
            pd["EID:Slt"] = String("8:" + std::to_string(dg * 2 + s));
            pd["SIZES"] = Integer(100 + s);
            pds.append(pd);
        }
        Object row;
        row["DG"] = Integer(dg);
        // The nested table stands between DG and Name, so a plain column still follows it.
        row["PDs"] = pds;
        row["Name"] = String(dg == 0 ? "first" : "second");
        table.append(row);
    }
    Object answer;
    Array texts;
    texts.append(String("only a line break"));
    answer["Words"] = texts;
    answer["Groups"] = table;
    Object info;
    info["Object Information"] = String("json only");
    answer["OnlyInfo"] = info;
    return answer;
}

Object strings() {
    Object answer;
    answer["Plain"] = String("tab\there \"quoted\" back\\slash");
    // The NUL is appended as a char, because a literal taken as const char* would end there.
    answer["Controls"] = String(std::string("a\x01z\x1f\x7f") + '\0' + "end");
    // Valid UTF-8 for an accented letter, then two bytes that UTF-8 never uses, and at the end a
    // three-byte sequence that lacks its last byte.
    answer["Bytes"] = String("caf\xc3\xa9 \xff\xfe bad \xe2\x82");
    answer["Name \"quoted\"&"] = Integer(-3);
    answer["Huge"] = UInt64(18446744073709551615ull, kUInt64Integer);
    answer["Ratio"] = doubleBits(0.125);
    answer["Empty"] = Object();
    answer["None"] = Array();
    answer["Null"] = Null();
    answer[kLegacyMessage] = String("never in JSON");
    Object onlyLegacy;
    onlyLegacy[kLegacyMessage] = String("legacy only");
    answer["OnlyLegacy"] = onlyLegacy;
    return answer;
}

Object fixture(const std::string& name, int controller) {
    if (name == "basics") return basics();
    if (name == "drives") {
        Object answer = drives();
        // Replaces the 0 set in drives(), so each answer carries its own controller index.
        answer["Command Status"]["Controller"] = Integer(controller);
        return answer;
    }
    if (name == "groups") return groups();
    if (name == "strings") return strings();
    fprintf(stderr, "unknown fixture %s\n", name.c_str());
    exit(2);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        fprintf(stderr, "usage: output_render <fixture> <text|json> [controllers]\n");
        return 2;
    }
    initOutput();
    setGlobalOutputFormat(strcmp(argv[2], "json") == 0 ? kOutputJson : kOutputText);
    int controllers = argc > 3 ? atoi(argv[3]) : 1;
    setControllerEntries(static_cast<uint32_t>(controllers));
    for (int c = 0; c < controllers; ++c) outputObject(fixture(argv[1], c));
    return 0;
}
