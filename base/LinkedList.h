// The program's doubly linked value list with sentinel nodes and a found flag.
#pragma once

#include <cstdint>
#include <utility>

#include "base/SmallBlocks.h"

template <typename T>
class LinkedList {
public:
    struct Node {
        Node* next;
        Node* prev;
        T value;
        Node() : next(nullptr), prev(nullptr), value() {}
        explicit Node(const T& v) : next(nullptr), prev(nullptr), value(v) {}
        explicit Node(T&& v) : next(nullptr), prev(nullptr), value(static_cast<T&&>(v)) {}
        template <typename... Args>
        explicit Node(std::in_place_t, Args&&... args)
            : next(nullptr), prev(nullptr), value(std::forward<Args>(args)...) {}
        RAV_SMALL_BLOCKS(Node)
    };

    class Iterator {
    public:
        Iterator() : node(nullptr) {}
        explicit Iterator(Node* n) : node(n) {}
        // At the end position: a shared default value, never an element.
        T& operator*() const {
            if (node == nullptr || node->next == nullptr) return endValue();
            return node->value;
        }
        T* operator->() const { return &**this; }
        Iterator& operator++() {
            if (node != nullptr && node->next != nullptr) node = node->next;
            return *this;
        }
        bool isEnd() const { return node == nullptr || node->next == nullptr; }
        bool operator==(const Iterator& o) const { return node == o.node; }
        bool operator!=(const Iterator& o) const { return node != o.node; }
        Node* getNode() const { return node; }

    private:
        Node* node;
    };

    // The sentinels live inside the list: an empty list costs no allocation.
    LinkedList() : found(0), count(0), head(&headNode), tail(&tailNode) {
        head->next = tail;
        tail->prev = head;
    }
    LinkedList(const LinkedList& other) : LinkedList() { assign(other); }
    LinkedList& operator=(const LinkedList& other) {
        assign(other);
        return *this;
    }
    // Moves take the other list's nodes and leave it empty.
    LinkedList(LinkedList&& other) : LinkedList() { takeNodes(other); }
    LinkedList& operator=(LinkedList&& other) {
        if (&other == this) return *this;
        // The other list may live inside one of our elements: detach its nodes before clearing.
        LinkedList taken(static_cast<LinkedList&&>(other));
        clear();
        takeNodes(taken);
        return *this;
    }
    ~LinkedList() { clear(); }

    uint32_t size() const { return count; }
    bool isEmpty() const { return head->next == tail; }
    bool wasFound() const { return found != 0; }
    Iterator begin() const { return Iterator(head->next); }
    Iterator end() const { return Iterator(tail); }
    Iterator beforeBegin() const { return Iterator(head); }

    void pushBack(const T& value) { linkAfter(tail->prev, value); }
    void pushBack(T&& value) { linkAfter(tail->prev, static_cast<T&&>(value)); }
    void pushFront(const T& value) { linkAfter(head, value); }
    // Appends the value and hands back the element it became.
    T& appendValue(T&& value) { return linkAfter(tail->prev, static_cast<T&&>(value))->value; }
    // Appends an element made in its node from the arguments and hands it back.
    template <typename... Args>
    T& emplaceBack(Args&&... args) {
        return linkNode(tail->prev, new Node(std::in_place, std::forward<Args>(args)...))->value;
    }

    Iterator insert(const T& value, Iterator position) {
        if (position.getNode() == nullptr) return find(value);
        return insert(T(value), position);
    }

    // Links the value after the position (at the end for the end position); returns the first
    // element equal to it.
    Iterator insert(T&& value, Iterator position) {
        Node* at = position.getNode();
        if (at == nullptr) return find(value);
        Node* n = linkAfter(at == tail ? tail->prev : at, static_cast<T&&>(value));
        return find(n->value);
    }

    Iterator find(const T& value) {
        for (Node* n = head->next; n != tail; n = n->next) {
            if (n->value == value) {
                found = 1;
                return Iterator(n);
            }
        }
        found = 0;
        return end();
    }

    void erase(const T& value) {
        Iterator it = find(value);
        if (!found) return;
        Node* n = it.getNode();
        n->prev->next = n->next;
        n->next->prev = n->prev;
        delete n;
        --count;
    }

    // Removes the element at the position; returns the position after it.
    Iterator eraseAt(Iterator position) {
        Node* n = position.getNode();
        if (n == nullptr || n == head || n == tail) return end();
        Node* next = n->next;
        n->prev->next = next;
        next->prev = n->prev;
        delete n;
        --count;
        return Iterator(next);
    }

    void clear() {
        while (!isEmpty()) unlinkFirst();
    }

    T& at(uint32_t index) {
        extendTo(index);
        Node* n = head;
        for (uint32_t i = 0; i <= index; ++i) n = n->next;
        return n->value;
    }

    // Read-only positional access: no extension; past the end the shared default.
    const T& itemAt(uint32_t index) const {
        if (index >= count) return endValue();
        Node* n = head->next;
        for (uint32_t i = 0; i < index; ++i) n = n->next;
        return n->value;
    }

    void extendTo(uint32_t index) {
        while (count < index + 1) pushBack(T());
    }

    void assign(const LinkedList& other) {
        if (&other == this) return;
        clear();
        Node* last = head;
        for (Node* n = other.head->next; n != other.tail; n = n->next) {
            linkAfter(last, n->value);
            last = last->next;
        }
    }

    T popFront() {
        T v = static_cast<T&&>(head->next->value);
        unlinkFirst();
        return v;
    }

    // Names used by the front end's option list.
    T& getItem(uint32_t index) { return at(index); }
    void add(const T& value) { pushBack(value); }

private:
    static T& endValue() {
        static T* shared = new T();
        *shared = T();
        return *shared;
    }

    Node* linkAfter(Node* at, const T& value) { return linkNode(at, new Node(value)); }
    Node* linkAfter(Node* at, T&& value) { return linkNode(at, new Node(static_cast<T&&>(value))); }

    Node* linkNode(Node* at, Node* n) {
        n->prev = at;
        n->next = at->next;
        at->next->prev = n;
        at->next = n;
        ++count;
        return n;
    }

    // Appends the other list's nodes to this one; the other is left empty.
    void takeNodes(LinkedList& other) {
        if (other.isEmpty()) return;
        Node* first = other.head->next;
        Node* last = other.tail->prev;
        other.head->next = other.tail;
        other.tail->prev = other.head;
        Node* before = tail->prev;
        before->next = first;
        first->prev = before;
        last->next = tail;
        tail->prev = last;
        count += other.count;
        other.count = 0;
    }

    void unlinkFirst() {
        Node* n = head->next;
        if (n == tail) return;
        head->next = n->next;
        n->next->prev = head;
        delete n;
        --count;
    }

    uint8_t found;
    uint32_t count;
    Node* head;
    Node* tail;
    Node headNode;
    Node tailNode;
};
