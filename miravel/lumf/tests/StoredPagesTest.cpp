#include "hdf5/StoredPages.h"
#include "hdf5/StoredFile.h"

#include "TestTools.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace {

using lumf::hdf5::StoredFile;
using lumf::hdf5::StoredPages;
using MIRAVEL::utils::test::ScratchFolder;

/// Small pages, so that a few bytes cross their edges; two kept at once,
/// so that reads in turn over three of them put pages out.
constexpr std::size_t pageSize = 16;
constexpr std::size_t pageLimit = 2;

/// The byte at `offset` of every scratch file: no two neighbours alike.
unsigned char byteAt(std::uint64_t offset)
{
    return static_cast<unsigned char>(offset * 7 + 3);
}

/// A scratch file of `size` bytes, opened read-only, closed with the test.
class ScratchBytes {
public:
    ScratchBytes(const ScratchFolder& folder, std::uint64_t size)
    {
        const auto path = folder / ("bytes" + std::to_string(size));
        std::ofstream out(path, std::ios::binary);
        for (std::uint64_t at = 0; at < size; ++at)
            out.put(static_cast<char>(byteAt(at)));
        out.close();
        m_descriptor = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    }
    ~ScratchBytes() { ::close(m_descriptor); }
    ScratchBytes(const ScratchBytes&) = delete;
    ScratchBytes& operator=(const ScratchBytes&) = delete;

    int descriptor() const { return m_descriptor; }

private:
    int m_descriptor = -1;
};

struct PagedReadCase {
    const char* name;
    /// The bytes the file holds, and the size its description says: larger
    /// for a file cut short after it was described, whose reads fail.
    std::uint64_t stored;
    std::uint64_t described;
    std::uint64_t base;
    std::uint64_t endOfAddresses;
    std::uint64_t address;
    std::uint64_t count;
    bool reads;
};

/// A failed case names itself, not its bytes.
void PrintTo(const PagedReadCase& read, std::ostream* out)
{
    *out << read.name;
}

constexpr std::uint64_t noEnd = ~std::uint64_t(0);

const PagedReadCase pagedReadCases[] = {
    { "within a page", 100, 100, 0, noEnd, 3, 5, true },
    { "across a page's edge", 100, 100, 0, noEnd, 14, 4, true },
    { "a page less a byte, across an edge", 100, 100, 0, noEnd, 20, 15, true },
    { "larger than a page, past the pages", 100, 100, 0, noEnd, 5, 40, true },
    { "up to the file's end, in its short last page", 100, 100, 0, noEnd, 90, 10, true },
    { "one byte past the file's end", 100, 100, 0, noEnd, 95, 6, false },
    { "larger than a page, past the file's end", 100, 100, 0, noEnd, 70, 31, false },
    { "nothing at the file's end", 100, 100, 0, noEnd, 100, 0, true },
    { "nothing past the file's end", 100, 100, 0, noEnd, 101, 0, false },
    { "a count that wraps past the address space", 100, 100, 0, noEnd, 4, noEnd - 1, false },
    { "up to the end of addresses", 100, 100, 0, 50, 45, 5, true },
    { "one byte past the end of addresses", 100, 100, 0, 50, 45, 6, false },
    { "after a user block", 100, 100, 32, noEnd, 10, 12, true },
    { "past the file's end after a user block", 100, 100, 32, noEnd, 60, 9, false },
    { "a file shorter than a page", 10, 10, 0, noEnd, 2, 8, true },
    { "past the end of a file shorter than a page", 10, 10, 0, noEnd, 8, 3, false },
    { "a failed read: a page the file no longer holds", 100, 200, 0, noEnd, 120, 4, false },
    { "a failed read: a page the file holds in part", 100, 200, 0, noEnd, 90, 12, false },
    { "a failed read larger than a page", 100, 200, 0, noEnd, 90, 40, false },
};

class PagedReads : public testing::TestWithParam<PagedReadCase> {
protected:
    ScratchFolder m_folder;
};

// A paged description hands out the bytes a read of the file itself gives,
// and refuses what it refuses, whatever pages were read before.
TEST_P(PagedReads, ReadAsTheFileReads)
{
    const PagedReadCase& read = GetParam();
    const ScratchBytes bytes(m_folder, read.stored);
    StoredFile file;
    file.readOnly = true;
    file.descriptor = bytes.descriptor();
    file.size = read.described;
    file.base = read.base;
    file.endOfAddresses = read.endOfAddresses;
    StoredFile paged = file;
    paged.pages
        = std::make_shared<StoredPages>(bytes.descriptor(), read.described, pageSize, pageLimit);
    // Pages read first, then the read again once they are kept.
    for (int pass = 0; pass < 2; ++pass) {
        // Room for every count but the one no file holds, refused unread.
        std::vector<unsigned char> got(std::min<std::uint64_t>(read.count, 1024), 0);
        EXPECT_EQ(paged.read(read.address, read.count, got.data()), read.reads)
            << read.name << ", pass " << pass;
        EXPECT_EQ(file.read(read.address, read.count, got.data()), read.reads) << read.name;
        if (!read.reads)
            continue;
        std::vector<unsigned char> expected(read.count);
        for (std::uint64_t at = 0; at < read.count; ++at)
            expected[at] = byteAt(read.base + read.address + at);
        std::vector<unsigned char> pagedGot(read.count, 0);
        ASSERT_TRUE(paged.read(read.address, read.count, pagedGot.data()));
        EXPECT_EQ(pagedGot, expected) << read.name;
        EXPECT_EQ(got, expected) << read.name;
    }
}

INSTANTIATE_TEST_SUITE_P(StoredPages, PagedReads, testing::ValuesIn(pagedReadCases),
    [](const testing::TestParamInfo<PagedReadCase>& tested) {
        return std::to_string(tested.index);
    });

// The checks read a header field by field: each page is read from the file
// once while it is kept, and read again only once it was put out.
TEST(StoredPages, ReadEachPageOnceWhileKept)
{
    const ScratchFolder folder;
    const ScratchBytes bytes(folder, 100);
    StoredPages pages(bytes.descriptor(), 100, pageSize, 8);
    unsigned char field[3] {};
    for (std::uint64_t at = 0; at + sizeof field <= 100; at += 2)
        ASSERT_TRUE(pages.copy(at, sizeof field, field)) << at;
    EXPECT_EQ(pages.fileReads(), (100 + pageSize - 1) / pageSize);

    StoredPages fewer(bytes.descriptor(), 100, pageSize, pageLimit);
    // Pages 0, 1, 2 read; 0 put out for 2; 1 kept and most recently used
    // after it is read again, so that 2 is put out for 0.
    for (const std::uint64_t at : { 0, 16, 32, 16, 0, 16 })
        ASSERT_TRUE(fewer.copy(at, 1, field));
    EXPECT_EQ(fewer.fileReads(), 4u);
    ASSERT_TRUE(fewer.copy(32, 1, field));
    EXPECT_EQ(field[0], byteAt(32));
    EXPECT_EQ(fewer.fileReads(), 5u);
}

} // namespace
