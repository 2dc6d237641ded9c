/*
 * Forwards progress reports through a chain of nested progress objects up to a root. Each layer
 * changes a report before handing it to its parent: prefixers put text in front of log lines and
 * action texts, while SubProgress and PartitionedProgress map their own 0 to 1 range onto a
 * section of the parent's. Cancellation and the null check go straight to the root, and with a
 * null root reports are dropped early. Parents are held by plain pointer, so each must outlive the
 * objects derived from it.
 */
#include <ov/base/DerivedProgress.h>

#include "ClampFraction.h"

#include <algorithm>
#include <optional>

namespace ov {

namespace {

/// Passes `text` on to `parent`, if any, behind `prefix` when there is one.
/// Either kind of text keeps its own overload on the parent and as the
/// format's argument.
template <typename Text>
void setPrefixedActionText(
    const Progress* parent, const std::optional<LocalizableString>& prefix, const Text& text)
{
    if (!parent)
        return;
    if (prefix)
        parent->setActionText(LocalizableString(L"%1%%2%") % *prefix % text);
    else
        parent->setActionText(text);
}

} // namespace

// --- DerivedProgress ---------------------------------------------------------

DerivedProgress::DerivedProgress(const Progress& parent)
    : Progress(parent)
    , m_rootProgress(getRootProgress(parent))
    , m_parentProgress(&parent)
{
}

// A derived parent already knows its root, so one step is enough at any nesting depth.
const Progress* DerivedProgress::getRootProgress(const Progress& progress)
{
    if (const auto* derived = dynamic_cast<const DerivedProgress*>(&progress))
        return derived->m_rootProgress;
    return &progress;
}

// Null when the root discards everything, which lets callers skip formatting and forwarding;
// callers must therefore test the result.
const Progress* DerivedProgress::getParentProgress() const
{
    return m_rootProgress->isNull() ? nullptr : m_parentProgress;
}

bool DerivedProgress::isNull() const
{
    return m_rootProgress->isNull();
}

// Bypasses the layers between, so an override of wasCanceled in an intermediate parent is not
// consulted.
bool DerivedProgress::wasCanceled() const
{
    return m_rootProgress->wasCanceled();
}

void DerivedProgress::log(const std::wstring& text) const
{
    if (const Progress* parent = getParentProgress())
        parent->log(text);
}

void DerivedProgress::setProgress(double fraction) const
{
    if (const Progress* parent = getParentProgress())
        parent->setProgress(fraction);
}

void DerivedProgress::setActionText(const LocalizableString& text) const
{
    if (const Progress* parent = getParentProgress())
        parent->setActionText(text);
}

void DerivedProgress::setActionText(const std::wstring& text) const
{
    if (const Progress* parent = getParentProgress())
        parent->setActionText(text);
}

// --- ProgressPrefixer --------------------------------------------------------

ProgressPrefixer::ProgressPrefixer(
    const Progress& parent, const std::wstring& actionPrefix, const std::wstring& logPrefix)
    : DerivedProgress(parent)
    , m_actionPrefix(
          actionPrefix.empty() ? std::nullopt : std::optional(LocalizableString(actionPrefix)))
    , m_logPrefix(logPrefix)
{
}

// Unlike the wide string constructor, this one stores the prefix even if it is empty, so action
// texts always go through the format.
ProgressPrefixer::ProgressPrefixer(
    const Progress& parent, const LocalizableString& actionPrefix, const std::wstring& logPrefix)
    : DerivedProgress(parent)
    , m_actionPrefix(actionPrefix)
    , m_logPrefix(logPrefix)
{
}

// Calls the parent once per line, so that every line gets the prefix. With the prefix "> ", "a\nb"
// becomes "> a\n" and "> b". A final line feed adds no further line, and an empty text logs
// nothing.
void ProgressPrefixer::log(const std::wstring& text) const
{
    const Progress* parent = getParentProgress();
    if (!parent)
        return;
    std::size_t lineStart = 0;
    while (lineStart < text.size()) {
        const std::size_t lineFeed = text.find(L'\n', lineStart);
        const std::size_t lineEnd = lineFeed == std::wstring::npos ? text.size() : lineFeed + 1;
        parent->log(m_logPrefix + text.substr(lineStart, lineEnd - lineStart));
        lineStart = lineEnd;
    }
}

void ProgressPrefixer::setActionText(const LocalizableString& text) const
{
    setPrefixedActionText(getParentProgress(), m_actionPrefix, text);
}

void ProgressPrefixer::setActionText(const std::wstring& text) const
{
    setPrefixedActionText(getParentProgress(), m_actionPrefix, text);
}

// --- SubProgress -------------------------------------------------------------

SubProgress::SubProgress(const Progress& parent, double start, double end,
    const std::wstring& actionPrefix, const std::wstring& logPrefix)
    : ProgressPrefixer(parent, actionPrefix, logPrefix)
    , m_start(start)
    , m_span(clampFraction(end - start))
{
}

// An end before the start gives a span of 0, so progress then stays at the start instead of
// running backwards.
SubProgress::SubProgress(const Progress& parent, double start, double end,
    const LocalizableString& actionPrefix, const std::wstring& logPrefix)
    : ProgressPrefixer(parent, actionPrefix, logPrefix)
    , m_start(start)
    , m_span(clampFraction(end - start))
{
}

void SubProgress::setProgress(double fraction) const
{
    // With start 0.2 and end 0.6, a fraction of 0.5 reaches the parent as 0.2 + 0.5 * 0.4 = 0.4.
    // The qualified call is needed, as an unqualified one would recurse.
    DerivedProgress::setProgress(m_start + clampFraction(fraction) * m_span);
}

// --- PartitionedProgress -----------------------------------------------------

PartitionedProgress::PartitionedProgress(const Progress& parent, std::uint64_t numberOfParts,
    const std::wstring& actionPrefix, const std::wstring& logPrefix)
    : ProgressPrefixer(parent, actionPrefix, logPrefix)
    , m_numberOfParts(std::max<std::uint64_t>(numberOfParts, 1))
    , m_width(1.0 / double(m_numberOfParts))
{
}

// Zero parts count as one, which keeps the division defined. The width reads m_numberOfParts, so
// that member must be declared before m_width in the class.
PartitionedProgress::PartitionedProgress(const Progress& parent, std::uint64_t numberOfParts,
    const LocalizableString& actionPrefix, const std::wstring& logPrefix)
    : ProgressPrefixer(parent, actionPrefix, logPrefix)
    , m_numberOfParts(std::max<std::uint64_t>(numberOfParts, 1))
    , m_width(1.0 / double(m_numberOfParts))
{
}

void PartitionedProgress::setProgress(double fraction) const
{
    // With four parts and an offset of 0.25, a fraction of 0.5 gives 0.25 + 0.5 * 0.25 = 0.375.
    DerivedProgress::setProgress(m_offset + clampFraction(fraction) * m_width);
}

// Moves on to the next part and reports where it begins. With a null root the step counter does
// not move either.
void PartitionedProgress::nextStep()
{
    const Progress* parent = getParentProgress();
    if (!parent)
        return;
    ++m_currentStep;
    if (m_currentStep >= m_numberOfParts) {
        // Holding the counter at the end makes further calls harmless repeats. With width 0 and
        // offset 1, later setProgress calls report 1 whatever finite fraction they get.
        m_currentStep = m_numberOfParts;
        m_width = 0;
        m_offset = 1;
    } else {
        m_offset = double(m_currentStep) / double(m_numberOfParts);
    }
    // Goes directly to the parent because m_offset is already in the parent's range; this object's
    // own setProgress would scale it a second time.
    parent->setProgress(m_offset);
}

} // namespace ov
