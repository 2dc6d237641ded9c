/*
 * Exercises the control thread with controllers that write their signals and bodies into a
 * journal. A test waits for a named event, then compares the whole sequence, so a missing, extra
 * or misplaced event fails it. Gates and polling bodies hold the worker inside one job while the
 * test cancels, stops or queues others, which makes the outcome independent of timing.
 */
#include <Libraries/Basics/Exceptions/Exception.h>
#include <Libraries/Control/Base/ControlThread.h>
#include <Libraries/Control/Messages/MetaTypes.h>

#include "ControlTestTools.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <stdexcept>

using namespace Libraries::Control;
using Base::ControlThread;
using Messages::ErrorMessagePtr;
using test::Gate;
using test::Journal;
using test::JournalController;

namespace {

/// The text of the exception a message carries.
std::string textOf(const ErrorMessagePtr& message)
{
    // An exception pointer can only be read by rethrowing it. Something not derived from
    // std::exception would escape from here, so the thrown 42 must already have been wrapped by
    // the control thread when its message arrives.
    try {
        std::rethrow_exception(message->error);
    } catch (const std::exception& error) {
        return error.what();
    }
}

int ownNiceValue()
{
    // Linux keeps a nice value per thread, so the kernel's thread id is passed to ask about the
    // calling thread alone.
    return getpriority(PRIO_PROCESS, static_cast<id_t>(::syscall(SYS_gettid)));
}

} // namespace

TEST(ControlThread, RunsItsQueueInOrderOnOneWorkerAndReportsWhatControllersThrow)
{
    Journal journal;
    Gate gate;
    ControlThread thread("TestControlThread");
    // Filled by the slot on the worker and read by the test without a lock of its own. Waiting for
    // "last finished" orders the two, as both sides go through the journal's mutex and the worker
    // pushes both errors before that event.
    std::vector<ErrorMessagePtr> errors;
    thread.errorOccurred().connect([&](ErrorMessagePtr message) {
        journal.add("error: " + textOf(message));
        errors.push_back(message);
    });

    // Keeps the worker busy in the first job, so that `canceled` is certain to be still queued
    // when it is canceled below.
    auto blocker
        = std::make_shared<JournalController>("blocker", journal, [&](auto&) { gate.wait(); });
    auto first = std::make_shared<JournalController>("first", journal);
    auto canceled = std::make_shared<JournalController>("canceled", journal);
    auto thrower = std::make_shared<JournalController>(
        "thrower", journal, [](auto&) { throw std::runtime_error("boom"); });
    auto oddThrower = std::make_shared<JournalController>("odd", journal, [](auto&) { throw 42; });
    auto last = std::make_shared<JournalController>("last", journal);
    for (const auto& controller : { blocker, first, canceled, thrower, oddThrower, last })
        thread.addController(controller);
    ASSERT_TRUE(journal.waitFor("blocker executes"));
    canceled->cancel(); // while it waits in the queue
    gate.open();
    ASSERT_TRUE(journal.waitFor("last finished"));

    // The canceled controller leaves no trace, not even "started". A throwing one still emits
    // "finished", ahead of its error message, and the jobs behind it run as usual.
    const std::vector<std::string> expected = { "blocker started", "blocker executes",
        "blocker finished", "first started", "first executes", "first finished", "thrower started",
        "thrower executes", "thrower finished", "error: boom", "odd started", "odd executes",
        "odd finished", "error: Internal error: Unknown error occurred", "last started",
        "last executes", "last finished" };
    EXPECT_EQ(journal.events(), expected);
    const auto entries = journal.entries();
    // Covers the error slot as well, since it writes into the same journal: signals, bodies and
    // error reports share one thread, which is not the test's.
    for (const auto& entry : entries) {
        EXPECT_EQ(entry.thread, entries.front().thread) << entry.event;
        EXPECT_NE(entry.thread, std::this_thread::get_id()) << entry.event;
    }
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_FALSE(errors[0]->allowAbort);
    EXPECT_FALSE(errors[0]->allowDoNotShowAgain);
    EXPECT_FALSE(errors[0]->abortRequested);
    EXPECT_FALSE(errors[0]->doNotShowAgain);
    // The source is compared by address: each message must point to the very controller that
    // threw.
    EXPECT_EQ(errors[0]->source.get(), static_cast<void*>(thrower.get()));
    EXPECT_EQ(errors[1]->source.get(), static_cast<void*>(oddThrower.get()));
}

TEST(ControlThread, CancelAllEmptiesTheQueueAndCancelsTheRunningController)
{
    Journal journal;
    Gate gate;
    ControlThread thread("TestControlThread");
    auto running
        = std::make_shared<JournalController>("running", journal, [&](auto&) { gate.wait(); });
    auto waiting = std::make_shared<JournalController>("waiting", journal);
    thread.addController(running);
    thread.addController(waiting);
    ASSERT_TRUE(journal.waitFor("running executes"));
    thread.cancelAll();
    // Canceled but not detached: the running controller keeps its connection to listeners, so its
    // "finished" is still expected below. Stopping the thread differs in exactly this.
    EXPECT_TRUE(running->isCanceled());
    EXPECT_FALSE(running->isDetached());
    gate.open();
    ASSERT_TRUE(journal.waitFor("running finished"));
    // Jobs run in queue order, so had `waiting` survived cancelAll, its events would stand before
    // the marker's. Waiting for the marker thus proves the absence without a sleep.
    auto marker = std::make_shared<JournalController>("marker", journal);
    thread.addController(marker);
    ASSERT_TRUE(journal.waitFor("marker finished"));
    const std::vector<std::string> expected = { "running started", "running executes",
        "running finished", "marker started", "marker executes", "marker finished" };
    EXPECT_EQ(journal.events(), expected);
}

TEST(ControlThread, StopDetachesTheRunningControllerAndRunsNothingMore)
{
    Journal journal;
    auto thread = std::make_unique<ControlThread>("TestControlThread");
    // The body returns only once it sees the cancel, so stop has to cancel it before waiting for
    // the worker to end.
    auto running
        = std::make_shared<JournalController>("running", journal, [&](Base::Controller& self) {
              while (!self.isCanceled())
                  std::this_thread::yield();
              journal.add("running saw the cancel");
          });
    auto queued = std::make_shared<JournalController>("queued", journal);
    thread->addController(running);
    thread->addController(queued);
    ASSERT_TRUE(journal.waitFor("running executes"));
    thread->stop(); // returns once the worker has ended
    EXPECT_TRUE(running->isCanceled());
    EXPECT_TRUE(running->isDetached());
    // No "running finished" here: a detached controller no longer emits it, though its body ran to
    // the end. The queued controller never starts.
    const std::vector<std::string> expected
        = { "running started", "running executes", "running saw the cancel" };
    EXPECT_EQ(journal.events(), expected);
    // A second stop, and the destruction after it, must be harmless and add no events.
    thread->stop();
    thread.reset();
    EXPECT_EQ(journal.events(), expected);
}

TEST(ControlThread, TheWorkerRunsBelowItsCreatorsPriority)
{
    Journal journal;
    int workerNice = 0;
    {
        ControlThread thread("TestControlThread");
        thread.addController(std::make_shared<JournalController>(
            "probe", journal, [&](auto&) { workerNice = ownNiceValue(); }));
        ASSERT_TRUE(journal.waitFor("probe finished"));
    }
    const int creatorNice = ownNiceValue();
    // One step above the creator's nice value means lower priority: a creator at 0 gives a worker
    // at 1. Linux ends the range at 19, so a creator already there gives 19 again.
    if (creatorNice < 19)
        EXPECT_EQ(workerNice, creatorNice + 1);
    else
        EXPECT_EQ(workerNice, 19);
}

TEST(ControlThread, ErrorMessagesAreAMetaTypeUnderTheirName)
{
    const ControlThread thread("TestControlThread");
    // Looks the type up by its name, as Qt does for queued connections; an unregistered name
    // yields 0, which matches no declared type's id.
    EXPECT_EQ(QMetaType::type("Libraries::Control::Messages::ErrorMessagePtr"),
        qMetaTypeId<ErrorMessagePtr>());
}
