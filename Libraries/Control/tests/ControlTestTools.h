#pragma once

#include <Libraries/Control/Base/Controller.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace Libraries::Control::test {

/// What happened, in order, with the thread it happened on.
class Journal {
public:
    struct Entry {
        std::string event;
        std::thread::id thread;
    };

    void add(const std::string& event)
    {
        const std::lock_guard lock(m_mutex);
        m_entries.push_back({ event, std::this_thread::get_id() });
        m_changed.notify_all();
    }

    std::vector<Entry> entries()
    {
        const std::lock_guard lock(m_mutex);
        return m_entries;
    }

    std::vector<std::string> events()
    {
        std::vector<std::string> names;
        for (const Entry& entry : entries())
            names.push_back(entry.event);
        return names;
    }

    /// Waits until `event` was added; false when it has not come within a
    /// generous bound (a hung worker should fail the test, not block it).
    bool waitFor(const std::string& event)
    {
        std::unique_lock lock(m_mutex);
        return m_changed.wait_for(lock, std::chrono::seconds(30), [&] {
            for (const Entry& entry : m_entries) {
                if (entry.event == event)
                    return true;
            }
            return false;
        });
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<Entry> m_entries;
};

/// A gate a job body waits at until the test opens it.
class Gate {
public:
    void open()
    {
        const std::lock_guard lock(m_mutex);
        m_open = true;
        m_changed.notify_all();
    }
    void wait()
    {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [this] { return m_open; });
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_open = false;
};

/// A controller whose body is given, and whose signals and body are written
/// into a journal under its name.
class JournalController final : public Base::Controller {
public:
    JournalController(
        std::string name, Journal& journal, std::function<void(Controller&)> body = {})
        : m_name(std::move(name))
        , m_journal(journal)
        , m_body(std::move(body))
    {
        started().connect([this](Controller&) { m_journal.add(m_name + " started"); });
        finished().connect([this](Controller&) { m_journal.add(m_name + " finished"); });
    }

protected:
    void execute() override
    {
        m_journal.add(m_name + " executes");
        if (m_body)
            m_body(*this);
    }

private:
    std::string m_name;
    Journal& m_journal;
    std::function<void(Controller&)> m_body;
};

} // namespace Libraries::Control::test
