/*
 * Keeps up to 600 product records in one preallocated vector whose storage comes from
 * allocateRecordBlock: huge-page aligned on Linux for large blocks, plain operator new otherwise.
 * Records are numbered from 1, and m_count says how many slots are live. append, appendImages,
 * clear and removeAt each reset the slots they leave unused to all-zero records.
 */
#include "core/records/recordtable.h"

#include <QIODevice>

#include <algorithm>
#include <cstdlib>
#include <new>

#ifdef Q_OS_LINUX
#include <sys/mman.h>
#endif

namespace {
constexpr std::size_t HugePage = std::size_t(2) << 20;

bool onHugePages(std::size_t bytes) {
#ifdef Q_OS_LINUX
    return bytes >= HugePage;
#else
    (void)bytes;
    return false;
#endif
}
} // namespace

void* allocateRecordBlock(std::size_t bytes) {
    if (!onHugePages(bytes))
        return ::operator new(bytes);
    // The size is rounded up to whole 2 MiB pages, as aligned_alloc needs: the 600 records take
    // 6,624,600 bytes, which becomes four pages, 8,388,608 bytes.
    const std::size_t rounded = (bytes + HugePage - 1) / HugePage * HugePage;
    void* block = std::aligned_alloc(HugePage, rounded);
    if (!block)
        throw std::bad_alloc();
#ifdef Q_OS_LINUX
    ::madvise(block, rounded, MADV_HUGEPAGE); // a refusal only costs speed
#endif
    return block;
}

void freeRecordBlock(void* block, std::size_t bytes) {
    // This must get the same size as the allocation, because the size alone decides which release
    // matches; the allocator passes n * sizeof(T) both times.
    if (onHugePages(bytes))
        std::free(block);
    else
        ::operator delete(block);
}

int RecordTable::append(const ProductRecord& record) {
    if (isFull())
        return 0;
    m_records[static_cast<size_t>(m_count)] = record;
    return ++m_count;
}

int RecordTable::appendImages(QIODevice& device, int records) {
    const int toRead = std::clamp(records, 0, Capacity - m_count);
    if (toRead == 0)
        return 0;
    // The records lie side by side, so they are read in one go; what a
    // short read leaves out is not kept.
    static_assert(sizeof(ProductRecord) == ProductRecord::Size);
    char* first = reinterpret_cast<char*>(m_records[static_cast<size_t>(m_count)].bytes.data());
    const qint64 got = device.read(first, qint64(toRead) * ProductRecord::Size);
    // Only whole records count: a read of 25,000 bytes loads two records, and the loop below
    // zeroes the partly filled third slot and every other slot that was asked for.
    const int loaded = got > 0 ? int(got / ProductRecord::Size) : 0;
    for (int i = m_count + loaded; i < m_count + toRead; ++i)
        m_records[static_cast<size_t>(i)] = ProductRecord();
    m_count += loaded;
    return loaded;
}

void RecordTable::clear() {
    std::fill(m_records.begin(), m_records.begin() + m_count, ProductRecord());
    m_count = 0;
}

void RecordTable::removeAt(int n) {
    if (n < 1 || n > m_count)
        return;
    std::move(m_records.begin() + n, m_records.begin() + m_count, m_records.begin() + (n - 1));
    m_records[static_cast<size_t>(m_count - 1)] = ProductRecord();
    --m_count;
}

void RecordTable::swap(int a, int b) {
    std::swap(at(a), at(b));
}
