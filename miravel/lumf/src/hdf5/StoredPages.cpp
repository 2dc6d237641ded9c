#include "StoredPages.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <utility>

namespace lumf::hdf5 {

namespace {

/// Large enough that a small file (a single material) is read in one call,
/// and a block of metadata seldom spans two pages.
constexpr std::size_t defaultPageSize = std::size_t(64) << 10;
/// What one opening keeps at most: the metadata of a large library, not its
/// data.
constexpr std::size_t defaultPageLimit = 256;

std::atomic<std::size_t> pageReads { 0 };

} // namespace

StoredPages::StoredPages(
    int descriptor, std::uint64_t size, std::size_t pageSize, std::size_t pageLimit)
    : m_descriptor(descriptor)
    , m_size(size)
    , m_pageSize(std::max<std::size_t>(pageSize, 1))
    , m_pageLimit(std::max<std::size_t>(pageLimit, 1))
{
}

StoredPages::StoredPages(int descriptor, std::uint64_t size)
    : StoredPages(descriptor, size, defaultPageSize, defaultPageLimit)
{
}

bool StoredPages::copy(std::uint64_t offset, std::uint64_t count, unsigned char* target)
{
    if (offset > m_size || count > m_size - offset)
        return false;
    if (count == 0)
        return true;
    // Data (a chunk, a large heap block) is read once by whoever asks for
    // it; keeping it would only push metadata out.
    if (count >= m_pageSize)
        return readFile(offset, count, target);
    for (std::uint64_t done = 0; done < count;) {
        const std::uint64_t at = offset + done;
        const Page* found = page(at / m_pageSize);
        if (!found)
            return false;
        const std::uint64_t within = at % m_pageSize;
        const std::uint64_t piece = std::min<std::uint64_t>(count - done, m_pageSize - within);
        std::memcpy(target + done, found->bytes.data() + within, piece);
        done += piece;
    }
    return true;
}

const StoredPages::Page* StoredPages::page(std::uint64_t index)
{
    // The fields of one structure lie in one page, most of them.
    if (!m_recent.empty() && m_recent.front() == index)
        return m_latest;
    const auto kept = m_pages.find(index);
    if (kept != m_pages.end()) {
        m_recent.splice(m_recent.begin(), m_recent, kept->second.recent);
        m_latest = &kept->second;
        return m_latest;
    }
    const std::uint64_t start = index * m_pageSize;
    std::vector<unsigned char> bytes(std::min<std::uint64_t>(m_pageSize, m_size - start));
    if (!readFile(start, bytes.size(), bytes.data()))
        return nullptr;
    if (m_pages.size() >= m_pageLimit) {
        m_pages.erase(m_recent.back());
        m_recent.pop_back();
    }
    m_recent.push_front(index);
    m_latest = &m_pages.emplace(index, Page { std::move(bytes), m_recent.begin() }).first->second;
    return m_latest;
}

bool StoredPages::readFile(std::uint64_t offset, std::uint64_t count, unsigned char* target)
{
    ++m_fileReads;
    ++pageReads;
    return readDescriptor(m_descriptor, offset, count, target);
}

std::size_t pageReadsInProcess() noexcept
{
    return pageReads;
}

bool readDescriptor(
    int descriptor, std::uint64_t offset, std::uint64_t count, unsigned char* target)
{
    for (std::uint64_t done = 0; done < count;) {
        const ssize_t got
            = ::pread(descriptor, target + done, count - done, static_cast<off_t>(offset + done));
        if (got <= 0)
            return false;
        done += static_cast<std::uint64_t>(got);
    }
    return true;
}

} // namespace lumf::hdf5
