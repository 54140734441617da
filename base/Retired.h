// Objects their owner replaced while callers may still hold them: kept, each with its own delete,
// until the keeper goes (or is emptied), in the order they were kept.
#pragma once

#include <memory>
#include <vector>

class Retired {
public:
    Retired() = default;
    Retired(const Retired&) = delete;
    Retired& operator=(const Retired&) = delete;
    ~Retired() { clear(); }

    template <typename T>
    void keep(T* object) {
        if (object != nullptr) kept.emplace_back(object, [](void* p) { delete static_cast<T*>(p); });
    }
    template <typename T>
    void keep(std::unique_ptr<T> object) {
        keep(object.release());
    }
    void clear() {
        for (Kept& k : kept) k.reset();
        kept.clear();
    }

private:
    typedef std::unique_ptr<void, void (*)(void*)> Kept;
    std::vector<Kept> kept;
};
