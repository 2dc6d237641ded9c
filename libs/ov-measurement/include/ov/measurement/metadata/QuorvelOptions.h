#pragma once

#include <ov/measurement/Export.h>
#include <ov/options/BoolOption.h>
#include <ov/options/DateTimeOption.h>
#include <ov/options/StringOption.h>

#include <string>

namespace ov::measurement::metadata {

// What the instrument-profiling service Quorvel recorded with a measurement.
// All five options belong to the group "Quorvel".

/// Whether the service was active ("Quorvel/Quorvel Active"); false at first.
class OV_MEASUREMENT_EXPORT QuorvelActive final : public ov::options::BoolOption {
public:
    QuorvelActive();

    LocalizableString getName() const override;
    LocalizableString getGroup() const override;
    ov::options::OptionPtr clone() const override;
};

/// When the profile was created ("Quorvel/Creation Date").
class OV_MEASUREMENT_EXPORT QuorvelCreationDate final : public ov::options::DateTimeOption {
public:
    QuorvelCreationDate() = default;
    explicit QuorvelCreationDate(ov::options::DateTime time);

    LocalizableString getName() const override;
    LocalizableString getGroup() const override;
    ov::options::OptionPtr clone() const override;
};

/// When the profile expires, and whether it had expired
/// ("Quorvel/Expiration Date"). The value text is the date text, ";" and
/// "1" (expired) or "0"; on reading, any digit other than "0" means expired.
class OV_MEASUREMENT_EXPORT QuorvelExpirationDate final : public ov::options::DateTimeOption {
public:
    QuorvelExpirationDate() = default;
    explicit QuorvelExpirationDate(ov::options::DateTime time, bool expired = false);

    void setExpiryFlag(bool expired) { m_expired = expired; }
    bool wasExpired() const { return m_expired; }

    LocalizableString getName() const override;
    LocalizableString getGroup() const override;
    /// The date, followed by " (expired)" when expired.
    LocalizableString getValue() const override;
    ov::options::OptionNameValue getNameValue() const override;
    /// Also the same expired flag.
    bool isSameValue(const ov::options::Option& other) const override;
    bool tryAssign(const ov::options::OptionNameValue& nameValue) override;
    bool tryAssign(const ov::options::Option& other) override;
    ov::options::OptionPtr clone() const override;

private:
    bool m_expired = false;
};

/// The signature text ("Quorvel/Signature"); the empty text is not valid.
class OV_MEASUREMENT_EXPORT QuorvelSignature final : public ov::options::StringOption {
public:
    explicit QuorvelSignature(const std::wstring& signature);

    LocalizableString getName() const override;
    LocalizableString getGroup() const override;
    ov::options::OptionPtr clone() const override;
};

/// The service's version text ("Quorvel/Version"); valid only in the form
/// digits, ".", digits ("1.2", "10.07").
class OV_MEASUREMENT_EXPORT QuorvelVersion final : public ov::options::StringOption {
public:
    explicit QuorvelVersion(const std::wstring& version);

    LocalizableString getName() const override;
    LocalizableString getGroup() const override;
    bool hasValidValue() const override;
    ov::options::OptionPtr clone() const override;
};

} // namespace ov::measurement::metadata
