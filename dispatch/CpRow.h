// The processor table's rows at compile time: a processor class's creator and id list come
// from its row. Every processor class states them as
//     static X* createCp(uint16_t typeCode) { return cprow::create<X>(typeCode); }
//     static ArrayList<unsigned short>* getTokenIdList() { return cprow::tokenIdList<X>(); }
// A class without a row, a class listed twice in one family, and a class whose rows in two
// families disagree do not compile.
#pragma once

#include <cstdint>
#include <iterator>
#include <type_traits>

#include "access/ControllerTypes.h"
#include "base/ArrayList.h"
#include "command/TokenIds.h"
#include "dispatch/ProcessorTable.h"

#ifndef RAV_PROCESSOR_TABLE
#define RAV_PROCESSOR_TABLE "dispatch/ProcessorTable.def"
#endif

#define RAV_CP_ROW(family, cls, registry, ids, types) class cls;
#include RAV_PROCESSOR_TABLE
#undef RAV_CP_ROW

namespace cprow {

// T's row among family F's registrations; listed is false when F has none.
template <CpFamily F, class T>
struct Row {
    static constexpr bool listed = false;
};

#define RAV_CP_UNPAREN(...) __VA_ARGS__
#define RAV_CP_ROW(family, cls, registry, ids, types)                  \
    template <>                                                        \
    struct Row<CpFamily::family, ::cls> {                              \
        static constexpr bool listed = true;                           \
        static constexpr uint16_t idList[] = {RAV_CP_UNPAREN ids};     \
        static constexpr uint16_t typeList[] = {RAV_CP_UNPAREN types}; \
    };
#include RAV_PROCESSOR_TABLE
#undef RAV_CP_ROW
#undef RAV_CP_UNPAREN

template <class A, class B>
constexpr bool sameValues() {
    if (std::size(A::idList) != std::size(B::idList) || std::size(A::typeList) != std::size(B::typeList)) return false;
    for (size_t i = 0; i < std::size(A::idList); ++i)
        if (A::idList[i] != B::idList[i]) return false;
    for (size_t i = 0; i < std::size(A::typeList); ++i)
        if (A::typeList[i] != B::typeList[i]) return false;
    return true;
}

// A row agrees with the chosen one when it is absent or states the same ids and types.
template <class Chosen, class Other>
constexpr bool agrees() {
    if constexpr (Other::listed) {
        return sameValues<Chosen, Other>();
    } else {
        return true;
    }
}

// The row that states T: its RAID-family row, else its IT-family row, else its version row.
template <class T>
struct RowOf {
    using Raid = Row<CpFamily::RAID, T>;
    using It = Row<CpFamily::IT, T>;
    using Version = Row<CpFamily::APPVERSION, T>;
    static_assert(Raid::listed || It::listed || Version::listed,
                  "a processor class needs its row in the processor table");
    using type = std::conditional_t<Raid::listed, Raid, std::conditional_t<It::listed, It, Version>>;
    static_assert(agrees<type, Raid>() && agrees<type, It>() && agrees<type, Version>(),
                  "the rows of one processor class state different ids or types");
};

// True when the row lists typeCode, or accepts every code. The list is filled once per class.
template <class T>
bool accepts(uint16_t typeCode) {
    using R = typename RowOf<T>::type;
    constexpr uint16_t count = static_cast<uint16_t>(std::size(R::typeList));
    if constexpr (count == 1 && R::typeList[0] == RAV_ANY_TYPE) {
        return true;
    } else {
        static ArrayList<unsigned short> accepted(count);
        if (accepted.getCount() == 0)
            for (uint16_t type : R::typeList) accepted.add(type);
        return accepted.contains(typeCode, 0, count - 1);
    }
}

// A new T when its row accepts typeCode, else null.
template <class T>
T* create(uint16_t typeCode) {
    return accepts<T>(typeCode) ? new T() : nullptr;
}

// A new list of the row's ids, in row order; the caller deletes it.
template <class T>
ArrayList<unsigned short>* tokenIdList() {
    using R = typename RowOf<T>::type;
    ArrayList<unsigned short>* list = new ArrayList<unsigned short>(static_cast<uint16_t>(std::size(R::idList)));
    for (uint16_t id : R::idList) list->add(id);
    return list;
}

}  // namespace cprow
