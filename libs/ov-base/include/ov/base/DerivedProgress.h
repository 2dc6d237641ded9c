#pragma once

#include <ov/base/Export.h>
#include <ov/base/LocalizableString.h>
#include <ov/base/Progress.h>

#include <cstdint>
#include <optional>
#include <string>

namespace ov {

/// A progress that forwards to a parent progress, which must outlive it. A
/// chain of derived progresses shares the root (the first progress that is not
/// derived): when the root is null, nothing is forwarded, and cancellation is
/// always the root's answer.
class OV_BASE_EXPORT DerivedProgress : public Progress {
public:
    bool isNull() const override;
    void log(const std::wstring& text) const override;
    bool wasCanceled() const override;
    void setProgress(double fraction) const override;
    void setActionText(const LocalizableString& text) const override;
    void setActionText(const std::wstring& text) const override;

protected:
    explicit DerivedProgress(const Progress& parent);

    /// The parent, or null when the root is null.
    virtual const Progress* getParentProgress() const;

private:
    static const Progress* getRootProgress(const Progress& progress);

    const Progress* m_rootProgress;
    const Progress* m_parentProgress;
};

/// Prefixes every log line with a log prefix and every action text with an
/// action prefix before passing them to the parent.
class OV_BASE_EXPORT ProgressPrefixer : public DerivedProgress {
public:
    /// An empty `actionPrefix` leaves action texts unchanged; a non-empty one
    /// is not translated.
    ProgressPrefixer(
        const Progress& parent, const std::wstring& actionPrefix, const std::wstring& logPrefix);
    ProgressPrefixer(const Progress& parent, const LocalizableString& actionPrefix,
        const std::wstring& logPrefix);

    /// Logs each line of `text` (line feeds kept) after the log prefix.
    void log(const std::wstring& text) const override;
    void setActionText(const LocalizableString& text) const override;
    void setActionText(const std::wstring& text) const override;

private:
    std::optional<LocalizableString> m_actionPrefix;
    std::wstring m_logPrefix;
};

/// Maps the fractions [0, 1] onto [start, end] of the parent. An end before
/// the start gives an empty range that always reports the start.
class OV_BASE_EXPORT SubProgress : public ProgressPrefixer {
public:
    SubProgress(const Progress& parent, double start, double end,
        const std::wstring& actionPrefix = {}, const std::wstring& logPrefix = {});
    SubProgress(const Progress& parent, double start, double end,
        const LocalizableString& actionPrefix, const std::wstring& logPrefix = {});

    void setProgress(double fraction) const override;

private:
    double m_start;
    double m_span;
};

/// Splits the parent's range into equal parts worked through one after the
/// other: fractions map onto the current part, and `nextStep` moves to the
/// next one. After the last part every fraction reports 1.
class OV_BASE_EXPORT PartitionedProgress : public ProgressPrefixer {
public:
    /// 0 parts count as 1.
    PartitionedProgress(const Progress& parent, std::uint64_t numberOfParts,
        const std::wstring& actionPrefix = {}, const std::wstring& logPrefix = {});
    PartitionedProgress(const Progress& parent, std::uint64_t numberOfParts,
        const LocalizableString& actionPrefix, const std::wstring& logPrefix = {});

    void setProgress(double fraction) const override;

    /// Moves to the next part and reports its start; does nothing (and does
    /// not count) when the root is null.
    void nextStep();
    std::uint64_t getCurrentStep() const { return m_currentStep; }

private:
    std::uint64_t m_currentStep = 0;
    std::uint64_t m_numberOfParts;
    double m_offset = 0;
    double m_width;
};

} // namespace ov
