/*
 * Puts reads from a byte stream behind a limit and a count. readBytes checks the request against
 * what is left, lowers the limit, has the source fill the destination and then adds to the count.
 * Wide text arrives as a unit count followed by UTF-16 units.
 */
#include <ov/serialization/Unarchiver.h>

#include <ov/base/StringConversion.h>

#include "NoArchivingStrategy.h"

#include <stdexcept>
#include <string>

namespace ov::serialization {

Unarchiver::Unarchiver(
    std::shared_ptr<const ArchivingStrategy> strategy, Source source, std::int64_t byteLimit)
    : m_strategy(std::move(strategy))
    , m_source(std::move(source))
    , m_byteLimit(byteLimit)
{
    if (byteLimit < noByteLimit)
        throw std::invalid_argument(
            "Byte limit " + std::to_string(byteLimit) + " is negative; use -1 for no limit.");
}

void Unarchiver::checkReadLimit(std::size_t byteCount) const
{
    if (!hasByteLimit() || byteCount <= static_cast<std::uint64_t>(m_byteLimit))
        return;
    throw ArchiveErrorOf<std::underflow_error>("Byte stream is limited to "
        + std::to_string(m_byteLimit) + " bytes; trying to read " + std::to_string(byteCount)
        + " bytes.");
}

void Unarchiver::readBytes(void* destination, std::size_t byteCount)
{
    if (hasByteLimit()) {
        checkReadLimit(byteCount);
        // The limit drops before the source runs and the count rises after it, so a source that
        // throws on a 4-byte read under limit 10 leaves 6 and an unchanged count.
        m_byteLimit -= static_cast<std::int64_t>(byteCount);
    }
    m_source(destination, byteCount);
    m_bytesRead += byteCount;
}

Unarchiver& Unarchiver::operator>>(std::wstring& text)
{
    wire::Count length = 0;
    *this >> length;
    std::u16string units;
    readBulk(units, length);
    text = ov::to_wstring_keeping_surrogates(units);
    return *this;
}

const ArchivingStrategy& Unarchiver::strategyOrNone() const noexcept
{
    return m_strategy ? *m_strategy : noArchivingStrategy();
}

} // namespace ov::serialization
