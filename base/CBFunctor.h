// Callback functors: a plain function or an object with a member function, called
// through one signature that depends only on the functor type.
#pragma once

#include <cstdint>
#include <cstring>

class CBFunctorBase {
public:
    typedef void (*PlainFunction)();
    enum { kMemberSize = 8 };

    CBFunctorBase() : callee(nullptr) { std::memset(slot, 0, sizeof(slot)); }
    CBFunctorBase(const void* target, PlainFunction function, const void* member, size_t memberSize)
        : callee(const_cast<void*>(target)) {
        std::memset(slot, 0, sizeof(slot));
        if (callee != nullptr) {
            std::memcpy(slot, member, memberSize < sizeof(slot) ? memberSize : sizeof(slot));
        } else {
            std::memcpy(slot, &function, sizeof(function));
        }
    }

    bool operator==(const CBFunctorBase& o) const {
        if (callee != nullptr)
            return o.callee != nullptr && callee == o.callee && std::memcmp(slot, o.slot, sizeof(slot)) == 0;
        return o.callee == nullptr && plain() == o.plain();
    }
    bool operator!=(const CBFunctorBase& o) const { return !(*this == o); }
    bool operator<(const CBFunctorBase& o) const {
        if (callee == nullptr && o.callee != nullptr) return true;
        if (callee != nullptr && o.callee == nullptr) return false;
        if (callee == nullptr) return reinterpret_cast<uintptr_t>(plain()) < reinterpret_cast<uintptr_t>(o.plain());
        if (callee != o.callee) return reinterpret_cast<uintptr_t>(callee) < reinterpret_cast<uintptr_t>(o.callee);
        return std::memcmp(slot, o.slot, sizeof(slot)) < 0;
    }

    void* getCallee() const { return callee; }
    PlainFunction plain() const {
        PlainFunction f;
        std::memcpy(&f, slot, sizeof(f));
        return f;
    }
    const unsigned char* memberBytes() const { return slot; }

protected:
    void* callee;
    // A plain function pointer in the first bytes, or the member-function pointer.
    alignas(8) unsigned char slot[16];
};

template <typename P1, typename RT>
class CBFunctor1wRet : public CBFunctorBase {
public:
    typedef RT (*Thunk)(const CBFunctor1wRet&, P1);
    CBFunctor1wRet() : thunk(nullptr) {}
    CBFunctor1wRet(Thunk t, const void* c, PlainFunction f, const void* mem, size_t sz)
        : CBFunctorBase(c, f, mem, sz), thunk(t) {}
    RT operator()(P1 p1) const { return thunk(*this, p1); }
    bool isEmpty() const { return *this == CBFunctor1wRet(); }

private:
    Thunk thunk;
};

template <typename P1, typename P2, typename RT>
class CBFunctor2wRet : public CBFunctorBase {
public:
    typedef RT (*Thunk)(const CBFunctor2wRet&, P1, P2);
    CBFunctor2wRet() : thunk(nullptr) {}
    CBFunctor2wRet(Thunk t, const void* c, PlainFunction f, const void* mem, size_t sz)
        : CBFunctorBase(c, f, mem, sz), thunk(t) {}
    RT operator()(P1 p1, P2 p2) const { return thunk(*this, p1, p2); }
    bool isEmpty() const { return *this == CBFunctor2wRet(); }

private:
    Thunk thunk;
};

namespace cbfunctor_detail {

template <typename Fn>
struct FunctionThunk1 {
    template <typename P1, typename RT>
    static RT call(const CBFunctor1wRet<P1, RT>& f, P1 p1) {
        Fn fn = reinterpret_cast<Fn>(f.plain());
        return static_cast<RT>(fn(p1));
    }
};

template <typename Fn>
struct FunctionThunk2 {
    template <typename P1, typename P2, typename RT>
    static RT call(const CBFunctor2wRet<P1, P2, RT>& f, P1 p1, P2 p2) {
        Fn fn = reinterpret_cast<Fn>(f.plain());
        return static_cast<RT>(fn(p1, p2));
    }
};

template <typename Class, typename Member>
struct MemberThunk {
    static Member member(const CBFunctorBase& f) {
        Member m;
        std::memcpy(&m, f.memberBytes(), sizeof(m));
        return m;
    }
    template <typename P1, typename RT>
    static RT call1(const CBFunctor1wRet<P1, RT>& f, P1 p1) {
        Class* obj = static_cast<Class*>(f.getCallee());
        return static_cast<RT>((obj->*member(f))(p1));
    }
    template <typename P1, typename P2, typename RT>
    static RT call2(const CBFunctor2wRet<P1, P2, RT>& f, P1 p1, P2 p2) {
        Class* obj = static_cast<Class*>(f.getCallee());
        return static_cast<RT>((obj->*member(f))(p1, p2));
    }
};

template <typename F>
struct Arity;
template <typename P1, typename RT>
struct Arity<CBFunctor1wRet<P1, RT>> {
    template <typename Fn>
    static CBFunctor1wRet<P1, RT> fromFunction(Fn fn) {
        return CBFunctor1wRet<P1, RT>(&FunctionThunk1<Fn>::template call<P1, RT>, nullptr,
                                      reinterpret_cast<CBFunctorBase::PlainFunction>(fn), nullptr, 0);
    }
    template <typename Class, typename Member>
    static CBFunctor1wRet<P1, RT> fromMember(Class* obj, Member m) {
        static_assert(sizeof(Member) <= 16, "member-function pointer too large");
        return CBFunctor1wRet<P1, RT>(&MemberThunk<Class, Member>::template call1<P1, RT>, obj, nullptr, &m, sizeof(m));
    }
};
template <typename P1, typename P2, typename RT>
struct Arity<CBFunctor2wRet<P1, P2, RT>> {
    template <typename Fn>
    static CBFunctor2wRet<P1, P2, RT> fromFunction(Fn fn) {
        return CBFunctor2wRet<P1, P2, RT>(&FunctionThunk2<Fn>::template call<P1, P2, RT>, nullptr,
                                          reinterpret_cast<CBFunctorBase::PlainFunction>(fn), nullptr, 0);
    }
    template <typename Class, typename Member>
    static CBFunctor2wRet<P1, P2, RT> fromMember(Class* obj, Member m) {
        static_assert(sizeof(Member) <= 16, "member-function pointer too large");
        return CBFunctor2wRet<P1, P2, RT>(&MemberThunk<Class, Member>::template call2<P1, P2, RT>, obj, nullptr, &m,
                                          sizeof(m));
    }
};

}  // namespace cbfunctor_detail

// bindFunction<FunctorType>(plainFunction)
template <typename Functor, typename Fn>
Functor bindFunction(Fn fn) {
    return cbfunctor_detail::Arity<Functor>::fromFunction(fn);
}

// bindMember<FunctorType>(object, &Class::member)
template <typename Functor, typename Class, typename Member>
Functor bindMember(Class* obj, Member m) {
    return cbfunctor_detail::Arity<Functor>::fromMember(obj, m);
}
