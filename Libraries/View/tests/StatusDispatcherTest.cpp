/*
 * These tests replay short scripts of calls on a fresh dispatcher and compare the signals it
 * emits, in order. The expected lists show its rules: the first active source announces the start,
 * the active source with the lowest identifier supplies the text, and the end is announced when no
 * source is left.
 */
#include <Libraries/View/Status/StatusDispatcher.h>

#include <gtest/gtest.h>

#include <QStringList>

#include <initializer_list>

using Libraries::View::Status::StatusDispatcher;

namespace {

/// One call on the dispatcher: start (id, delay), text (id, text) or stop
/// (id).
struct Call {
    enum Kind { Start, Text, Stop } kind;
    int id;
    // Fields a kind of call does not use keep these defaults.
    int delay = 0;
    const char* text = "";
};

Call start(int id, int delay)
{
    return { Call::Start, id, delay };
}
Call text(int id, const char* text)
{
    // The fields are filled by position, so the 0 stands in for the unused delay.
    return { Call::Text, id, 0, text };
}
Call stop(int id)
{
    return { Call::Stop, id };
}

/// Every signal of the dispatcher in the order emitted, as "started 1000",
/// "text t" or "stopped".
QStringList record(std::initializer_list<Call> calls)
{
    StatusDispatcher dispatcher;
    QStringList events;
    // The signals are delivered directly, within the call that emits them, so the list holds the
    // true order across all three.
    QObject::connect(&dispatcher, &StatusDispatcher::progressStarted,
        [&](int delay) { events << QStringLiteral("started %1").arg(delay); });
    QObject::connect(&dispatcher, &StatusDispatcher::progressTextChanged,
        [&](const QString& progressText) { events << QStringLiteral("text ") + progressText; });
    QObject::connect(&dispatcher, &StatusDispatcher::progressStopped,
        [&] { events << QStringLiteral("stopped"); });
    for (const Call& call : calls) {
        switch (call.kind) {
        case Call::Start:
            dispatcher.startProgress(call.id, call.delay);
            break;
        case Call::Text:
            dispatcher.setProgressText(call.id, QString::fromUtf8(call.text));
            break;
        case Call::Stop:
            dispatcher.stopProgress(call.id);
            break;
        }
    }
    return events;
}

} // namespace

TEST(StatusDispatcher, AnnouncesTheStartOnceTheLowestSourcesTextAndTheEnd)
{
    // A stop announces the first remaining text even if the stopped source was never active: that
    // is where the second "text a" comes from. Texts of waiting sources are stored silently. With
    // 2 and then 1 started, "b2" for source 2 emits nothing until source 1 stops. After stopping 1
    // of 1, 2 and 3, source 2 is next, so its empty text is sent and not the "c" of source 3.
    const struct {
        const char* what;
        QStringList events;
        QStringList expected;
    } cases[] = {
        { "a second source does not start again", record({ start(1, 1000), start(2, 0) }),
            { "started 1000" } },
        { "a later source's text waits until the sources before it stop",
            record({ start(1, 1000), start(2, 0), text(2, "t"), stop(1), stop(2) }),
            { "started 1000", "text t", "stopped" } },
        { "starting an active source keeps its text",
            record({ start(1, 10), text(1, "a"), start(1, 20), stop(2), stop(1) }),
            { "started 10", "text a", "text a", "stopped" } },
        { "stopping on an empty list stops again",
            record({ stop(1), start(1, 5), stop(1), stop(1) }),
            { "stopped", "started 5", "stopped", "stopped" } },
        { "a text of an inactive source is dropped", record({ text(1, "x"), start(1, 0), stop(2) }),
            { "started 0", "text " } },
        { "sources are ordered by identifier, not by start",
            record({ start(3, 7), start(1, 8), text(3, "c"), text(1, "a"), stop(1), stop(3) }),
            { "started 7", "text a", "text c", "stopped" } },
        { "a source started before the first takes over the announcement",
            record(
                { start(2, 0), text(2, "b"), start(1, 0), text(2, "b2"), text(1, "a"), stop(1) }),
            { "started 0", "text b", "text a", "text b2" } },
        { "the first remaining text is announced even when empty",
            record({ start(1, 0), start(2, 0), start(3, 0), text(3, "c"), stop(1) }),
            { "started 0", "text " } },
    };
    for (const auto& testCase : cases) {
        // The scripts have already run while the array was built; the trace only names the case in
        // a failed comparison.
        SCOPED_TRACE(testCase.what);
        EXPECT_EQ(testCase.events, testCase.expected);
    }
}
