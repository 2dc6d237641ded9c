// Shared by the browser tests: fixture files, descriptors made by hand, and
// a recorder of what a control emits on its thread.
#pragma once

#include <Libraries/Materials/Control/NavigationTypes.h>
#include <Libraries/Materials/Descriptor/MaterialOrigin.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace Libraries::Materials::test {

inline const std::filesystem::path browserFixtures = MATERIALS_BROWSER_FIXTURES;

template <class Descriptor, class Origin, class... Arguments>
Materials::Descriptor::MaterialDescriptorPtr describe(
    const std::wstring& name, Arguments&&... arguments)
{
    auto descriptor = std::make_shared<Descriptor>();
    descriptor->setName(name);
    descriptor->setOrigin(std::make_shared<Origin>(std::forward<Arguments>(arguments)...));
    return descriptor;
}

inline Materials::Descriptor::MaterialDescriptorPtr catalogOf(const std::filesystem::path& path)
{
    return describe<Materials::Descriptor::MaterialCatalogDescriptor,
        Materials::Descriptor::LumfCatalogFileOrigin>(path.stem().wstring(), path);
}

inline Materials::Descriptor::MaterialDescriptorPtr singleOf(
    const std::filesystem::path& path, const std::string& material)
{
    return describe<Materials::Descriptor::SingleMaterialDescriptor,
        Materials::Descriptor::LumfFileMaterialOrigin>(
        std::wstring(material.begin(), material.end()), path, material);
}

/// Events in arrival order, as texts ("Started", "Progress 0/3",
/// "loaded 3 false", "error"), plus what they carried.
class Recorder {
public:
    void add(const std::string& event, std::function<void()> keep = {})
    {
        std::lock_guard lock(m_mutex);
        m_events.push_back(event);
        if (keep)
            keep();
        m_changed.notify_all();
    }
    /// Waits (at most 20 s) until `count` events named `name` arrived.
    std::vector<std::string> waitFor(const std::string& name, int count = 1)
    {
        std::unique_lock lock(m_mutex);
        m_changed.wait_for(lock, std::chrono::seconds(20), [&] {
            int seen = 0;
            for (const auto& event : m_events)
                seen += event == name ? 1 : 0;
            return seen >= count;
        });
        return m_events;
    }
    std::mutex& mutex() noexcept { return m_mutex; }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<std::string> m_events;
};

inline std::string stateName(int state)
{
    static const char* const names[] = { "Started", "Progress", "Canceled", "Finished" };
    return names[state];
}

} // namespace Libraries::Materials::test
