#include "StreamTestSupport.h"

#include <ov/base/Error.h>
#include <ov/base/NotNull.h>
#include <ov/serialization/Exceptions.h>
#include <ov/serialization/NotNullPointers.h>
#include <ov/serialization/PolymorphicPointers.h>

#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <new>
#include <stdexcept>
#include <string>
#include <variant>
#include <vector>

namespace {

using namespace ov::serialization;
using namespace ov::serialization::testing;

template <typename E> bool isA(const std::exception_ptr& error)
{
    try {
        std::rethrow_exception(error);
    } catch (const E&) {
        return true;
    } catch (...) {
        return false;
    }
}

std::exception_ptr failureOf(const std::function<void()>& action)
{
    try {
        action();
    } catch (...) {
        return std::current_exception();
    }
    return nullptr;
}

/// Every error a reader raises for bad bytes is caught as the standard type
/// its interface documents, as an ArchiveError and as an ov::Error, with one
/// and the same text.
TEST(ArchiveErrorTest, EachArchiveErrorIsAlsoItsStandardType)
{
    struct Case {
        const char* what;
        Bytes data;
        std::int64_t byteLimit;
        std::function<void(Unarchiver&)> read;
        bool (*isStandardType)(const std::exception_ptr&);
        std::string message;
    };
    constexpr std::int64_t wholeData = -2; // limited to exactly the data
    const auto readU64 = [](Unarchiver& in) {
        std::uint64_t value = 0;
        in >> value;
    };
    const Case cases[] = {
        // Without a limit the source itself runs dry.
        { "data ends early", bytes({ 1, 2 }), Unarchiver::noByteLimit, readU64,
            isA<std::underflow_error>,
            "Unexpected end of the byte stream: 8 bytes requested, 2 left." },
        { "byte limit", bytes({ 1, 2 }), 2, readU64, isA<std::underflow_error>,
            "Byte stream is limited to 2 bytes; trying to read 8 bytes." },
        { "variant index", u64(2), wholeData,
            [](Unarchiver& in) {
                std::variant<std::int32_t, double> value;
                in >> value;
            },
            isA<std::invalid_argument>,
            "Unexpected data type index 2 for '"
                + ov::typeName<std::variant<std::int32_t, double>>() + "'" },
        { "raw buffer size", concat({ bytes({ 1 }), u64(1), u32(0) }), wholeData,
            [](Unarchiver& in) {
                std::vector<float> buffer;
                in.readRawBuffer(buffer, 2);
            },
            isA<std::invalid_argument>,
            "Unexpected data size 1 for raw buffer of float'. Expected 2." },
        { "null for a not-null pointer", bytes({ 1 }), wholeData,
            [](Unarchiver& in) {
                ov::not_null<std::shared_ptr<const int>> pointer(std::make_shared<const int>(1));
                in >> pointer;
            },
            isA<std::invalid_argument>, "Stream contained nullptr for not_null pointer type" },
        { "record version", concat({ u32(2), u32(0) }), wholeData,
            [](Unarchiver& in) { in.readRecord(1, [](std::int32_t) {}); }, isA<std::runtime_error>,
            "Unknown version." },
        { "record byte count", concat({ u32(1), u32(4) }), wholeData,
            [](Unarchiver& in) { in.readRecord(1, [](std::int32_t) {}); }, isA<std::runtime_error>,
            "Serialization failed; errornous version handling?" },
        { "unknown type index", concat({ bytes({ 0 }), u64(5) }), wholeData,
            [](Unarchiver& in) {
                std::shared_ptr<int> pointer;
                in >> pointer;
            },
            isA<std::runtime_error>, "'int' cannot be deserialized." },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Unarchiver in = c.byteLimit == wholeData ? readerOf(c.data) : readerOf(c.data, c.byteLimit);
        const std::exception_ptr error = failureOf([&] { c.read(in); });
        ASSERT_NE(error, nullptr);
        EXPECT_TRUE(c.isStandardType(error));
        EXPECT_TRUE(isA<ArchiveError>(error));
        try {
            std::rethrow_exception(error);
        } catch (const ov::Error& e) {
            EXPECT_EQ(std::string(e.what()), c.message);
        } catch (...) {
            ADD_FAILURE() << "not an ov::Error";
        }
    }
}

TEST(ArchiveErrorTest, TheArchiveTypesAreRuntimeErrorsOfTheFamily)
{
    const std::function<void()> raises[] = {
        [] { throw unknown_type("u"); },
        [] { throw wrong_type("t"); },
        [] { throw wrong_version("v"); },
    };
    for (const auto& raise : raises) {
        const std::exception_ptr error = failureOf(raise);
        EXPECT_TRUE(isA<std::runtime_error>(error));
        EXPECT_TRUE(isA<ArchiveError>(error));
    }
    EXPECT_FALSE(isA<wrong_type>(failureOf([] { throw unknown_type("u"); })));
}

TEST(ArchiveErrorTest, AnOversizedCountIsABadAllocThatSaysWhy)
{
    const std::exception_ptr error
        = failureOf([] { throw ArchiveSizeOverflow("Vector dimensions 9 x 9 are too large."); });
    EXPECT_TRUE(isA<std::bad_alloc>(error));
    try {
        std::rethrow_exception(error);
    } catch (const ArchiveError& e) {
        EXPECT_STREQ(e.what(), "Vector dimensions 9 x 9 are too large.");
    }
}

/// A mistake of the calling code is no archive error: a caller catching
/// ov::Error for bad data must not swallow it.
TEST(ArchiveErrorTest, ANegativeLimitIsAProgrammingError)
{
    const std::exception_ptr error = failureOf([] { Unarchiver(nullptr, readingFrom({}), -2); });
    EXPECT_TRUE(isA<std::invalid_argument>(error));
    EXPECT_FALSE(isA<ov::Error>(error));
}

} // namespace
