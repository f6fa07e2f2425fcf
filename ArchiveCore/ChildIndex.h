#pragma once

#include "ArchiveCore/ArchiveNode.h"

#include <cstdint>
#include <string_view>
#include <vector>

namespace corvale {

// Finds a node by its parent and name among numbered nodes. Open addressing; a slot holds a
// node number in its low half and the upper half of the key's hash in its high half, so most
// probes are settled without touching a node. The caller says how a number leads to its node.
class ChildIndex {
public:
    static constexpr std::uint32_t none = UINT32_MAX;

    explicit ChildIndex(std::size_t expected = 0)
    {
        std::size_t slots = 16;
        while (slots < expected * 2)
            slots *= 2;
        slots_.assign(slots, emptySlot);
    }

    template <typename NodeAt>
    std::uint32_t find(const ArchiveNode* parent, std::string_view name, NodeAt&& nodeAt) const
    {
        const std::uint64_t slot = slots_[slotFor(parent, name, hashOf(parent, name), nodeAt)];
        return slot == emptySlot ? none : static_cast<std::uint32_t>(slot);
    }

    // `number` must not be in the index yet.
    template <typename NodeAt>
    void insert(std::uint32_t number, NodeAt&& nodeAt)
    {
        place(number, nodeAt);
        if (++count_ * 2 > slots_.size())
            grow(nodeAt);
    }

private:
    static constexpr std::uint64_t emptySlot = UINT64_MAX;
    static constexpr std::uint64_t tagMask = 0xFFFFFFFF00000000ull;

    static std::uint64_t hashOf(const ArchiveNode* parent, std::string_view name)
    {
        // FNV-1a over the name, mixed with the parent's address: names in archives are short,
        // and this is the hot loop of building a million-node tree.
        std::uint64_t h = 0xcbf29ce484222325ull ^ (reinterpret_cast<std::uintptr_t>(parent) * 0x9E3779B97F4A7C15ull);
        for (const char c : name) {
            h ^= static_cast<unsigned char>(c);
            h *= 0x100000001b3ull;
        }
        h ^= h >> 29;
        h *= 0xbf58476d1ce4e5b9ull;
        h ^= h >> 32;
        return h;
    }

    template <typename NodeAt>
    std::size_t slotFor(const ArchiveNode* parent, std::string_view name, std::uint64_t hash, NodeAt& nodeAt) const
    {
        const std::size_t mask = slots_.size() - 1;
        const std::uint64_t tag = hash & tagMask;
        for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
            const std::uint64_t slot = slots_[i];
            if (slot == emptySlot)
                return i;
            if ((slot & tagMask) != tag)
                continue;
            const ArchiveNode& candidate = nodeAt(static_cast<std::uint32_t>(slot));
            if (candidate.parent() == parent && candidate.name() == name)
                return i;
        }
    }

    template <typename NodeAt>
    void place(std::uint32_t number, NodeAt& nodeAt)
    {
        const ArchiveNode& node = nodeAt(number);
        const std::uint64_t hash = hashOf(node.parent(), node.name());
        slots_[slotFor(node.parent(), node.name(), hash, nodeAt)] = (hash & tagMask) | number;
    }

    template <typename NodeAt>
    void grow(NodeAt& nodeAt)
    {
        std::vector<std::uint64_t> old(slots_.size() * 2, emptySlot);
        old.swap(slots_);
        for (const std::uint64_t slot : old) {
            if (slot != emptySlot)
                place(static_cast<std::uint32_t>(slot), nodeAt);
        }
    }

    std::vector<std::uint64_t> slots_;
    std::size_t count_ = 0;
};

}  // namespace corvale
