// The in-memory catalogue: up to 600 records numbered from 1 in one block.
// What is shown and what changed belongs to the editing session.
#pragma once

#include "core/records/productrecord.h"

class QIODevice;

#include <cstddef>
#include <utility>
#include <vector>

// One block of memory for the records, on huge pages where the system
// offers them: the table is 6.6 MB, and bringing that much into use page by
// page costs the start-up some 1,600 page faults.
void* allocateRecordBlock(std::size_t bytes);
void freeRecordBlock(void* block, std::size_t bytes);

template <typename T> struct RecordAllocator {
    using value_type = T;
    RecordAllocator() = default;
    template <typename U> RecordAllocator(const RecordAllocator<U>&) {}
    T* allocate(std::size_t n) { return static_cast<T*>(allocateRecordBlock(n * sizeof(T))); }
    void deallocate(T* p, std::size_t n) { freeRecordBlock(p, n * sizeof(T)); }
    template <typename U> bool operator==(const RecordAllocator<U>&) const { return true; }
};

class RecordTable {
public:
    static constexpr int Capacity = 600;

    // The whole table is one block reserved for the run.
    RecordTable()
        : m_records(Capacity) {}

    // How many records the table holds.
    int count() const { return m_count; }
    bool isFull() const { return m_count >= Capacity; }

    // Record `n`, counted from 1; n must be 1..Capacity.
    ProductRecord& at(int n) { return m_records[static_cast<size_t>(n - 1)]; }
    const ProductRecord& at(int n) const { return m_records[static_cast<size_t>(n - 1)]; }

    // Appends `record` and answers its number; 0 when the table is full.
    int append(const ProductRecord& record = ProductRecord());

    // Reads up to `records` whole record images from `device` after the last
    // record, as far as the table has room; answers how many arrived.
    int appendImages(QIODevice& device, int records);

    // Removes every record.
    void clear();

    // Removes record n and moves the later ones down by one.
    void removeAt(int n);

    // Swaps two records' places.
    void swap(int a, int b);

private:
    std::vector<ProductRecord, RecordAllocator<ProductRecord>> m_records;
    int m_count = 0;
};
