#pragma once

#include <cstddef>
#include <cstdint>
#include <list>
#include <unordered_map>
#include <vector>

// The checks read a file's metadata a few bytes at a time, and much of it
// twice (a header by its verdict, then by its fault). Read one system call
// each, the reads cost more than the checks: a file whose bytes do not
// change while it is checked is read in pages instead.

namespace lumf::hdf5 {

/// The pages of one file read through its descriptor, each read whole once
/// and kept while it is among the most recently used. The file's bytes must
/// not change while pages of it are kept: meant for a file open read-only,
/// for the length of one opening. Not thread-safe.
class StoredPages {
public:
    /// Pages of `pageSize` bytes, aligned on multiples of it, of the first
    /// `size` bytes of the file `descriptor` reads; at most `pageLimit` of
    /// them kept at once. The descriptor stays the caller's.
    StoredPages(int descriptor, std::uint64_t size, std::size_t pageSize, std::size_t pageLimit);

    /// Default pages: 64 KiB each, at most 16 MiB of them.
    StoredPages(int descriptor, std::uint64_t size);

    /// Copies the `count` bytes at `offset` of the file into `target`;
    /// false when they do not all lie within its first `size` bytes, or
    /// cannot be read. A read as large as a page or larger goes to the
    /// file directly, kept in no page.
    bool copy(std::uint64_t offset, std::uint64_t count, unsigned char* target);

    /// How many times the file was read so far (a read cut short by the
    /// system and taken up again counts once).
    std::size_t fileReads() const { return m_fileReads; }

private:
    struct Page {
        std::vector<unsigned char> bytes;
        /// Where the page stands in m_recent.
        std::list<std::uint64_t>::iterator recent;
    };

    /// The page `index`, read when it is not kept; null when it cannot be
    /// read whole.
    const Page* page(std::uint64_t index);
    /// readDescriptor, counted.
    bool readFile(std::uint64_t offset, std::uint64_t count, unsigned char* target);

    int m_descriptor;
    std::uint64_t m_size;
    std::size_t m_pageSize;
    std::size_t m_pageLimit;
    std::unordered_map<std::uint64_t, Page> m_pages;
    /// The indexes of the kept pages, the most recently used first.
    std::list<std::uint64_t> m_recent;
    /// The page first in m_recent.
    const Page* m_latest = nullptr;
    std::size_t m_fileReads = 0;
};

/// How many times pages were read from files so far in this process, by
/// every StoredPages together.
std::size_t pageReadsInProcess() noexcept;

/// Reads the `count` bytes at `offset` of the file `descriptor` reads into
/// `target`, with as many system calls as it takes; false on an error or at
/// the file's end.
bool readDescriptor(
    int descriptor, std::uint64_t offset, std::uint64_t count, unsigned char* target);

} // namespace lumf::hdf5
