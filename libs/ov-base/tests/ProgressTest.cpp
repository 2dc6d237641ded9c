/*
 * Checks the chain of progress senders that ends in a listener. A Progress clamps fractions and
 * forwards calls; SubProgress, PartitionedProgress and ProgressPrefixer wrap another sender, map
 * fractions onto part of its range or put prefixes before texts, and pass the result up.
 * Cancellation is asked for in the same direction. RecordingListener stores what arrives at the
 * end, so the tests clear its lists between steps and compare the rest.
 */
#include <ov/base/DerivedProgress.h>
#include <ov/base/LocalizableString.h>
#include <ov/base/Progress.h>
#include <ov/base/ProgressListener.h>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace {

// Stands in for a translator: it knows one source text, including its trailing space, and returns
// any other unchanged. That makes it visible which part of a joined text was translated.
std::wstring toGerman(
    const char*, const std::wstring& sourceText, const std::optional<std::int32_t>&)
{
    return sourceText == L"Loading " ? L"Lade " : sourceText;
}

// Records everything it receives. Localizable action texts are kept both as
// the program would show them (translated) and as the wide text the base
// class passes on.
class RecordingListener : public ov::ProgressListener {
public:
    using ov::ProgressListener::setActionText;

    void log(const std::wstring& text) override { logged.push_back(text); }
    bool wasCanceled() override { return canceled; }
    void setProgress(double fraction) override { fractions.push_back(fraction); }
    // A localizable text ends up in both lists, because the base class turns it into wide text and
    // calls the overload below. A text sent as wide from the start reaches actionTexts alone.
    void setActionText(const ov::LocalizableString& text) override
    {
        translatedActionTexts.push_back(text.translated(toGerman).text());
        ov::ProgressListener::setActionText(text);
    }
    void setActionText(const std::wstring& text) override { actionTexts.push_back(text); }

    bool canceled = false;
    std::vector<std::wstring> logged;
    std::vector<double> fractions;
    std::vector<std::wstring> actionTexts;
    std::vector<std::u16string> translatedActionTexts;
};

class LogRecorder : public ov::LoggingListener {
public:
    // Overrides nothing but log, which is enough for a listener that serves a Logger without
    // progress or cancellation.
    void log(const std::wstring& text) override { logged.push_back(text); }
    std::vector<std::wstring> logged;
};

struct FractionCase {
    double sent;
    double expected;
};

void expectReported(RecordingListener& listener, const ov::Progress& progress,
    const std::vector<FractionCase>& cases, const char* what)
{
    for (const auto& [sent, expected] : cases) {
        // Clearing first lets the size check prove that one call gives exactly one report, and it
        // guards the access to element 0.
        listener.fractions.clear();
        progress.setProgress(sent);
        ASSERT_EQ(listener.fractions.size(), 1u) << what << ", sent " << sent;
        EXPECT_DOUBLE_EQ(listener.fractions[0], expected) << what << ", sent " << sent;
    }
}

} // namespace

TEST(Progress, ForwardsToItsListenerWithClampedFractions)
{
    RecordingListener listener;
    const ov::Progress progress(&listener);
    EXPECT_FALSE(progress.isNull());
    expectReported(listener, progress, { { 1.7, 1.0 }, { -0.2, 0.0 }, { 0.25, 0.25 } }, "progress");

    listener.fractions.clear();
    // NaN passes through the clamp unchanged and is still reported, so a listener has to be ready
    // for it.
    progress.setProgress(std::numeric_limits<double>::quiet_NaN());
    ASSERT_EQ(listener.fractions.size(), 1u);
    EXPECT_TRUE(std::isnan(listener.fractions[0]));

    EXPECT_FALSE(progress.wasCanceled());
    // Changing the flag after the sender was built shows that wasCanceled asks the listener anew
    // instead of remembering an answer.
    listener.canceled = true;
    EXPECT_TRUE(progress.wasCanceled());

    progress.log(L"line");
    progress.setActionText(L"wide");
    progress.setActionText(ov::LocalizableString("ov::Test", "Loading %1%") % 3);
    EXPECT_EQ(listener.logged, std::vector<std::wstring> { L"line" });
    EXPECT_EQ(listener.actionTexts, (std::vector<std::wstring> { L"wide", L"Loading 3" }));
}

TEST(Progress, ListenerGetsTheUntranslatedTextOfALocalizableActionText)
{
    RecordingListener listener;
    ov::ProgressListener& base = listener;
    // The qualified call bypasses the recorder's override and runs the base version directly,
    // which fills in the arguments and passes the text on as wide text.
    base.ov::ProgressListener::setActionText(
        ov::LocalizableString("ov::Test", "%1% of %2%") % 2 % 5);
    EXPECT_EQ(listener.actionTexts, std::vector<std::wstring> { L"2 of 5" });
}

TEST(Progress, NullSendersDoNothing)
{
    const ov::Logger nullLogger;
    EXPECT_TRUE(nullLogger.isNull());
    nullLogger.log(L"dropped");

    const ov::Progress nullProgress;
    EXPECT_TRUE(nullProgress.isNull());
    EXPECT_FALSE(nullProgress.wasCanceled());
    nullProgress.setProgress(0.5);
    nullProgress.setActionText(L"dropped");

    // Senders derived from a null sender are null as well, so code that reports progress needs no
    // check of its own.
    ov::SubProgress sub(nullProgress, 0.2, 0.6, L"prefix ", L"> ");
    ov::PartitionedProgress parts(sub, 4);
    EXPECT_TRUE(sub.isNull());
    EXPECT_TRUE(parts.isNull());
    EXPECT_FALSE(parts.wasCanceled());
    parts.setProgress(0.5);
    parts.log(L"dropped");
    parts.setActionText(L"dropped");
    // A null sender does not advance, so the step stays at 0 although there are four parts.
    parts.nextStep();
    EXPECT_EQ(parts.getCurrentStep(), 0u);
}

TEST(Progress, LoggerSendsToALoggingListener)
{
    LogRecorder recorder;
    const ov::Logger logger(&recorder);
    EXPECT_FALSE(logger.isNull());
    logger.log(L"first");
    logger.log(L"second");
    EXPECT_EQ(recorder.logged, (std::vector<std::wstring> { L"first", L"second" }));
}

TEST(Progress, SubProgressMapsOntoItsRange)
{
    RecordingListener listener;
    const ov::Progress progress(&listener);

    const ov::SubProgress middle(progress, 0.2, 0.6);
    // A fraction f maps to 0.2 + f * (0.6 - 0.2), so 0.5 gives 0.4. It is clamped before the
    // mapping, which keeps 1.5 and -1 inside the range.
    expectReported(listener, middle,
        { { 0, 0.2 }, { 0.5, 0.4 }, { 1, 0.6 }, { 1.5, 0.6 }, { -1, 0.2 } }, "0.2-0.6");

    // An end below the start collapses the range to its start, so progress stands at 0.5 and does
    // not run backwards.
    const ov::SubProgress reversed(progress, 0.5, 0.2);
    expectReported(listener, reversed, { { 0, 0.5 }, { 0.7, 0.5 }, { 1, 0.5 } }, "0.5-0.2");

    // The ranges multiply: 0.5 becomes 0.75 of the middle range, which is 0.2 + 0.75 * 0.4 = 0.5
    // for the listener.
    const ov::SubProgress upperHalfOfMiddle(middle, 0.5, 1.0);
    expectReported(listener, upperHalfOfMiddle, { { 0, 0.4 }, { 0.5, 0.5 }, { 1, 0.6 } }, "nested");
}

TEST(Progress, PartitionedProgressWalksThroughEqualParts)
{
    RecordingListener listener;
    const ov::Progress progress(&listener);
    ov::PartitionedProgress parts(progress, 4);

    // The overall fraction is (step + f) / parts, here (0 + 0.5) / 4.
    expectReported(listener, parts, { { 0.5, 0.125 } }, "step 0");

    listener.fractions.clear();
    // Moving on reports the start of the new part by itself, 1/4, without a call to setProgress.
    parts.nextStep();
    EXPECT_EQ(listener.fractions, std::vector<double> { 0.25 });
    EXPECT_EQ(parts.getCurrentStep(), 1u);
    expectReported(listener, parts, { { 0.5, 0.375 }, { 2, 0.5 } }, "step 1");

    // Four more steps from step 1 would make 5, but the counter stops at the number of parts. From
    // there on any fraction is reported as 1.
    for (int i = 0; i < 4; ++i)
        parts.nextStep();
    EXPECT_EQ(parts.getCurrentStep(), 4u);
    expectReported(listener, parts, { { 0, 1 }, { 0.5, 1 } }, "after the last step");

    // Zero parts act as one, which avoids a division by zero; the second nextStep therefore leaves
    // the step at 1.
    ov::PartitionedProgress noParts(progress, 0);
    expectReported(listener, noParts, { { 0.5, 0.5 } }, "0 parts");
    noParts.nextStep();
    noParts.nextStep();
    EXPECT_EQ(noParts.getCurrentStep(), 1u);
}

TEST(Progress, DerivedSendersAskTheRootForCancellation)
{
    RecordingListener listener;
    const ov::Progress progress(&listener);
    ov::PartitionedProgress parts(progress, 3);
    const ov::SubProgress sub(parts, 0, 0.5);
    const ov::ProgressPrefixer prefixer(sub, L"", L"");

    EXPECT_FALSE(prefixer.wasCanceled());
    listener.canceled = true;
    EXPECT_TRUE(prefixer.wasCanceled());
    EXPECT_FALSE(prefixer.isNull());

    // sub was built while parts stood at step 0, yet it follows the move: it sends 0.5, and parts
    // maps that to (1 + 0.5) / 3 = 0.5. A position copied at construction would give 0.5 / 3.
    parts.nextStep();
    expectReported(listener, prefixer, { { 1, 0.5 } }, "chain");
}

TEST(Progress, PrefixerLogsEveryLineWithItsPrefix)
{
    RecordingListener listener;
    const ov::Progress progress(&listener);
    const ov::ProgressPrefixer outer(progress, L"", L"A: ");
    const ov::ProgressPrefixer inner(outer, L"", L"B: ");

    // The inner prefix is added first and the outer one in front of it, giving "A: B: ". A text is
    // split after each newline, which stays with its line, and each line is logged on its own. A
    // final newline starts no further line, and empty text logs nothing.
    const std::vector<std::pair<std::wstring, std::vector<std::wstring>>> cases = {
        { L"one\ntwo", { L"A: B: one\n", L"A: B: two" } },
        { L"one\n", { L"A: B: one\n" } },
        { L"\n\nthree", { L"A: B: \n", L"A: B: \n", L"A: B: three" } },
        { L"", {} },
    };
    for (const auto& [text, expected] : cases) {
        listener.logged.clear();
        inner.log(text);
        EXPECT_EQ(listener.logged, expected);
    }
}

TEST(Progress, PrefixerPrefixesActionTexts)
{
    RecordingListener listener;
    const ov::Progress progress(&listener);

    // With an empty prefix the text keeps its kind: the wide one reaches the listener as wide, the
    // localizable one stays translatable.
    const ov::ProgressPrefixer noPrefix(progress, L"", L"");
    noPrefix.setActionText(L"file.txt");
    noPrefix.setActionText(ov::LocalizableString("ov::Test", "Loading "));
    EXPECT_EQ(listener.actionTexts, (std::vector<std::wstring> { L"file.txt", L"Loading " }));
    EXPECT_EQ(listener.translatedActionTexts, std::vector<std::u16string> { u"Lade " });

    listener.actionTexts.clear();
    listener.translatedActionTexts.clear();
    // A wide prefix is fixed text and stays "Loading " even though the translator knows that word.
    // The joined text arrives as a localizable one, which is why both lists get an entry.
    const ov::ProgressPrefixer widePrefix(progress, L"Loading ", L"");
    widePrefix.setActionText(L"a.txt");
    EXPECT_EQ(listener.actionTexts, std::vector<std::wstring> { L"Loading a.txt" });
    EXPECT_EQ(listener.translatedActionTexts, std::vector<std::u16string> { u"Loading a.txt" });

    listener.actionTexts.clear();
    listener.translatedActionTexts.clear();
    // A localizable prefix is translated by itself before it is joined, so the listener can show
    // "Lade b.txt" while the wide text keeps the source language.
    const ov::SubProgress localizedPrefix(
        progress, 0, 1, ov::LocalizableString("ov::Test", "Loading "));
    localizedPrefix.setActionText(ov::LocalizableString(L"b.txt"));
    EXPECT_EQ(listener.actionTexts, std::vector<std::wstring> { L"Loading b.txt" });
    EXPECT_EQ(listener.translatedActionTexts, std::vector<std::u16string> { u"Lade b.txt" });
}
