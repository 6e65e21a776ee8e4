#include "core/records/recordtable.h"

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
    if (onHugePages(bytes))
        std::free(block);
    else
        ::operator delete(block);
}

void RecordTable::removeAt(int n) {
    if (n < 1 || n > recordCount)
        return;
    std::move(m_records.begin() + n, m_records.begin() + recordCount, m_records.begin() + (n - 1));
    m_records[static_cast<size_t>(recordCount - 1)] = ProductRecord();
    --recordCount;
}
