/*
 * Checks how progress, action texts, log lines and cancellation pass between nested proxies and a
 * recording root listener. Progress and texts travel from the innermost proxy outwards, being
 * scaled or prefixed on the way, while the cancel state is read from the root inwards. Handles
 * without a listener must accept the same calls.
 */
#include <miravel/utils/Progress.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace MIRAVEL::utils;

namespace {

/// Records what reaches it.
class RecordingProgressListener final : public IncrementableProgressListener {
public:
    void log(const std::wstring& text) override { lines.push_back(text); }
    bool wasCanceled() override { return canceled; }
    void setProgress(double fraction) override { progress.push_back(fraction); }
    using IncrementableProgressListener::setActionText;
    // Overriding this overload alone would hide the one for localizable strings, hence the using
    // declaration above.
    void setActionText(const std::wstring& text) override { actions.push_back(text); }
    void incrementProgress(double) override { }

    std::vector<std::wstring> lines;
    std::vector<double> progress;
    std::vector<std::wstring> actions;
    bool canceled = false;
};

} // namespace

TEST(Progress, ProxiesMapAndClampTheirRange)
{
    RecordingProgressListener root;
    // Input is clamped to 0..1 before it is mapped, so 2.0 lands on 0.75 and -1.0 on 0.25.
    SubProgressListenerProxy proxy(&root, 0.25, 0.75);
    for (double x : { 0.0, 1.0, 2.0, -1.0 })
        proxy.setProgress(x);
    EXPECT_EQ(root.progress, (std::vector<double> { 0.25, 0.75, 0.75, 0.25 }));

    root.progress.clear();
    SubProgressListenerProxy outer(&root, 0.5, 1.0);
    // The inner proxy turns 0.5 into 0.2 + 0.5 * 0.4 = 0.4, and the outer one turns that into 0.5
    // + 0.4 * 0.5 = 0.7.
    SubProgressListenerProxy inner(&outer, 0.2, 0.6);
    inner.setProgress(0.5);
    EXPECT_DOUBLE_EQ(root.progress.at(0), 0.7);
    root.canceled = true;
    EXPECT_TRUE(inner.wasCanceled());
}

TEST(Progress, PrefixesActionTextsAndLogLines)
{
    RecordingProgressListener root;
    SubProgressListenerProxy proxy(&root, 0, 1, L"Loading: ", L"> ");
    proxy.setActionText(L"mesh");
    proxy.setActionText(ov::LocalizableString(L"%1% files") % std::wstring(L"3"));
    EXPECT_EQ(root.actions, (std::vector<std::wstring> { L"Loading: mesh", L"Loading: 3 files" }));

    // Empty text produces no line at all. Text with line breaks is split, each piece gets the
    // prefix and keeps its own break, and a last piece without one stays without.
    proxy.log(L"");
    proxy.log(L"one");
    proxy.log(L"two\n");
    proxy.log(L"a\nb\nc");
    EXPECT_EQ(root.lines,
        (std::vector<std::wstring> { L"> one", L"> two\n", L"> a\n", L"> b\n", L"> c" }));
}

TEST(Progress, HandlesWithoutListenerSwallowEverything)
{
    ProxyProgress<> detached(nullptr, 0.0, 1.0);
    EXPECT_FALSE(detached.wasCanceled());
    detached.setProgress(0.5);
    detached.log(L"x");
    detached.setActionText(L"x");

    RecordingProgressListener root;
    ProxyProgress<> attached(&root, 0, 0.5);
    attached.setProgress(1.0);
    EXPECT_EQ(root.progress, (std::vector<double> { 0.5 }));
    Progress plain(&root);
    plain.setProgress(0.3);
    // Exact equality holds because a plain handle passes the value on unscaled.
    EXPECT_EQ(root.progress.back(), 0.3);
    // The recording listener does not override getThreadCount, so these are the defaults of its
    // base class.
    EXPECT_GE(root.getThreadCount().threads, 1);
    EXPECT_EQ(root.getThreadCount().hint, -5);
}

TEST(Progress, ASubRangeMapsItsProgressOntoTheParent)
{
    RecordingProgressListener root;
    ProxyProgress<> quarter(&root, 0.25, 0.5);
    quarter.setProgress(0.5);
    // 0.25 + 0.5 * (0.5 - 0.25) = 0.375.
    EXPECT_EQ(root.progress, (std::vector<double> { 0.375 }));
}
