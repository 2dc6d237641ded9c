#include <ov/serialization/Archiver.h>

#include <ov/base/StringConversion.h>

#include "NoArchivingStrategy.h"

namespace ov::serialization {

Archiver& Archiver::operator<<(const std::wstring& text)
{
    const std::u16string units = ov::to_u16string_keeping_surrogates(text);
    *this << static_cast<wire::Count>(units.size());
    // Always handed over, even when empty: the sink sees every payload.
    writeBytes(units.data(), units.size() * wire::sizeOf<char16_t>());
    return *this;
}

const ArchivingStrategy& Archiver::strategyOrNone() const noexcept
{
    return m_strategy ? *m_strategy : noArchivingStrategy();
}

} // namespace ov::serialization
