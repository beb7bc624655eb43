#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// A hash index over numbered records (0, 1, 2, ...) kept elsewhere, with no allocation per
// record: one array of slots, open addressing, linear probing. A slot holds a record number
// plus one (0 marks a free slot), so the index costs at most 8 bytes per record. The caller
// keeps each record's hash and decides what "the same" means, so the index never holds a
// key of its own. Records are only added; clear() drops them all.
class SlotIndex {
public:
    void clear()
    {
        std::vector<std::uint32_t>().swap(m_slots); // gives the memory back, not just the slots
        m_used = 0;
    }

    // The first record with this hash for which same(record) holds, or -1.
    template <class Same>
    std::int64_t find(std::uint32_t hash, Same same) const
    {
        if (m_slots.empty())
            return -1;
        const std::size_t mask = m_slots.size() - 1;
        for (std::size_t i = hash & mask; m_slots[i] != 0; i = (i + 1) & mask) {
            const std::uint32_t record = m_slots[i] - 1;
            if (same(record))
                return record;
        }
        return -1;
    }

    // hashOf(record) gives the hash of any record added before, for when the table grows.
    template <class HashOf>
    void insert(std::uint32_t hash, std::uint32_t record, HashOf hashOf)
    {
        if ((m_used + 1) * 2 > m_slots.size())
            grow(hashOf);
        place(hash, record);
        ++m_used;
    }

    std::size_t bytes() const { return m_slots.capacity() * sizeof(std::uint32_t); }

private:
    void place(std::uint32_t hash, std::uint32_t record)
    {
        const std::size_t mask = m_slots.size() - 1;
        std::size_t i = hash & mask;
        while (m_slots[i] != 0)
            i = (i + 1) & mask;
        m_slots[i] = record + 1;
    }

    template <class HashOf>
    void grow(HashOf hashOf)
    {
        std::vector<std::uint32_t> old;
        old.swap(m_slots);
        m_slots.assign(old.empty() ? 16 : old.size() * 2, 0);
        for (const std::uint32_t slot : old) {
            if (slot != 0)
                place(hashOf(slot - 1), slot - 1);
        }
    }

    std::vector<std::uint32_t> m_slots;
    std::size_t m_used = 0;
};
