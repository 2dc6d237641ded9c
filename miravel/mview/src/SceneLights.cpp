/*
 * Enabled lights live in one list per type, and a handle of type and index says where a light
 * stands in its list. The scene's own entries, the environment entries and the shadow map keys all
 * rest on these indices. setLight is where lights join and leave the lists, and it renumbers the
 * other three whenever a removal closes a gap. Adding, enabling and removing lights all pass
 * through it, while replaceLight swaps a light in place so that no index moves. The methods take
 * the same recursive mutex, which lets them call each other while holding it.
 */
#include <miravel/mview/Scene.h>
#include <miravel/mview/ShadowMap.h>

#include <ov/base/Error.h>

#include <algorithm>
#include <stdexcept>

namespace MIRAVEL::mview {
namespace {

constexpr std::size_t kTypeCount = 5;

bool isKnownType(int type)
{
    return type >= 0 && type < static_cast<int>(kTypeCount);
}

void requirePosition(std::uint64_t position, std::size_t size)
{
    if (position >= size)
        throw ov::ErrorOf<std::out_of_range>("invalid vector subscript");
}

/// Handles of `type` above `index` move down by one.
void moveHandlesDown(std::vector<Scene::LightEntry>& entries, int type, std::int64_t index)
{
    // With index 1 removed, handles 2 and 3 become 1 and 2. A handle equal to `index` stays as it
    // is, since setLight still needs it and resets it itself.
    for (Scene::LightEntry& entry : entries)
        if (entry.handle.type == type && entry.handle.index > index)
            --entry.handle.index;
}

/// Disables the entries from the highest index of each type down, so that
/// every handle still names its light when its turn comes.
template <typename Disable>
void disableFromTheTop(std::vector<Scene::LightEntry> entries, Disable disable)
{
    // Types may stay mixed, because only the order within one type matters. Indices 0, 2, 1 are
    // handled as 2, 1, 0, so an erased light has no listed light above it that would need a new
    // index. The vector is a separate copy that moveHandlesDown does not reach.
    std::stable_sort(
        entries.begin(), entries.end(), [](const Scene::LightEntry& a, const Scene::LightEntry& b) {
            return a.handle.index > b.handle.index;
        });
    for (Scene::LightEntry& entry : entries)
        disable(entry);
}

} // namespace

Scene::LightCounts Scene::getNumLightsPerType() const
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    LightCounts counts {};
    for (std::size_t kind = 0; kind < counts.size(); ++kind)
        counts[kind] = m_lights[kind].size();
    return counts;
}

Scene::LightSnapshot Scene::getLightSnapshot() const
{
    // Lists and counts are read under one lock, so they agree with each other even if another
    // thread changes lights right afterwards.
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    LightSnapshot snapshot;
    snapshot.lights = m_lights;
    for (std::size_t kind = 0; kind < snapshot.counts.size(); ++kind)
        snapshot.counts[kind] = m_lights[kind].size();
    return snapshot;
}

// Enabling appends the light and fills in the handle. Disabling finds the light by the handle
// alone, ignores `light`, and resets the handle. Requests that do not apply return silently: a
// null light, an unknown type, a handle already in use or one out of range.
void Scene::setLight(LightHandle& handle, const std::shared_ptr<const Light>& light, bool enable)
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    if (enable) {
        // A handle with a type already stands for a listed light; adding again would list the
        // light twice and lose the first index.
        if (handle.type != None || !light || !isKnownType(light->getType()))
            return;
        const int type = light->getType();
        auto& list = m_lights[static_cast<std::size_t>(type)];
        list.push_back(light);
        handle = { type, static_cast<std::int64_t>(list.size()) - 1 };
        return;
    }
    if (!isKnownType(handle.type))
        return;
    const int type = handle.type;
    const std::int64_t index = handle.index;
    auto& list = m_lights[static_cast<std::size_t>(type)];
    if (index < 0 || index >= static_cast<std::int64_t>(list.size()))
        return;
    list.erase(list.begin() + index);
    moveHandlesDown(m_lightEntries, type, index);
    // Environment entries can hold handles into the directional list too, so a removal there has
    // to shift both sets.
    if (type == Directional)
        moveHandlesDown(m_environmentLights, type, index);
    // The removed light's own map must go before the shift, or the next key would move onto an
    // occupied one. The handle is still needed here, which is why it is reset last.
    releaseLightShadowMap(handle);
    // Keys ascend within a type: moving them in that order never collides.
    auto later = m_shadowMaps.upper_bound({ type, static_cast<std::uint64_t>(index) });
    // After removing index 1, maps at 2 and 4 move to 1 and 3. The iterator advances before its
    // node is extracted, so it stays valid, and the re-keyed node lands behind it and is not
    // visited again.
    while (later != m_shadowMaps.end() && later->first.first == type) {
        auto node = m_shadowMaps.extract(later++);
        --node.key().second;
        m_shadowMaps.insert(std::move(node));
    }
    handle = {};
}

// The entry is kept even if the light is not enabled; its handle then names no list. The returned
// position counts entries, not enabled lights, and drops by one when an earlier entry is removed.
std::uint64_t Scene::addLight(std::shared_ptr<const Light> light, bool enable)
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    LightHandle handle;
    setLight(handle, light, enable);
    // The light is moved only now because setLight needed it above.
    m_lightEntries.push_back({ handle, std::move(light) });
    m_needsPreparation = true;
    return m_lightEntries.size() - 1;
}

// The position stays the same, but a light that is switched off and on again goes to the end of
// its type's list and gets a new index.
void Scene::setLightEnabled(std::uint64_t position, bool enable)
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    requirePosition(position, m_lightEntries.size());
    LightEntry& entry = m_lightEntries[position];
    setLight(entry.handle, entry.light, enable);
}

void Scene::replaceLight(std::uint64_t position, std::shared_ptr<const Light> light)
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    requirePosition(position, m_lightEntries.size());
    LightEntry& entry = m_lightEntries[position];
    entry.light = light;
    // A disabled entry has no place in a type list, so it accepts a light of any type.
    if (entry.handle.type == None)
        return;
    if (!light || light->getType() != entry.handle.type)
        throw ov::ErrorOf<std::runtime_error>("Overwriting light with object of wrong type");
    m_lights[static_cast<std::size_t>(entry.handle.type)]
            [static_cast<std::size_t>(entry.handle.index)]
        = light;
    // The handle is unchanged, so an existing shadow map can serve the new light. Preparation is
    // requested only when shadows are in use and this light has no map yet.
    if (!light->castsShadows)
        releaseLightShadowMap(entry.handle);
    else if (m_shadowsPrepared
        && !m_shadowMaps.count(
            { entry.handle.type, static_cast<std::uint64_t>(entry.handle.index) }))
        m_needsPreparation = true;
}

// The handle must belong to an enabled light, since its type and index go straight into the lists.
std::shared_ptr<const Light> Scene::getLight(const LightHandle& handle) const
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    return m_lights[static_cast<std::size_t>(handle.type)][static_cast<std::size_t>(handle.index)];
}

std::shared_ptr<const Light> Scene::getLightAt(std::uint64_t position) const
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    return m_lightEntries[position].light;
}

Scene::LightHandle Scene::getLightHandleAt(std::uint64_t position) const
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    return m_lightEntries[position].handle;
}

std::uint64_t Scene::getNumLights() const
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    return m_lightEntries.size();
}

bool Scene::removeLight(const std::shared_ptr<const Light>& light)
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    const auto found = std::find_if(m_lightEntries.begin(), m_lightEntries.end(),
        [&](const LightEntry& entry) { return entry.light == light; });
    if (!light || found == m_lightEntries.end())
        return false;
    // Copied first, because erasing the entry destroys the handle that setLight needs. If a light
    // was added several times, only its first entry goes.
    LightHandle handle = found->handle;
    m_lightEntries.erase(found);
    setLight(handle, light, false);
    return true;
}

void Scene::removeAllLights()
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    std::vector<LightEntry> removed;
    removed.swap(m_lightEntries);
    // Maps are released by type up front, which saves re-keying them light by light. Directional
    // maps stay while environment lights have shadows, and setLight then releases them singly.
    for (int type = 0; type < static_cast<int>(kTypeCount); ++type)
        if (type != Directional || m_environmentShadowLightCount == 0)
            releaseShadowMapsOfType(type);
    disableFromTheTop(std::move(removed),
        [this](LightEntry& entry) { setLight(entry.handle, entry.light, false); });
}

void Scene::setEnvironmentLights(
    const std::vector<std::shared_ptr<const Light>>& lights, std::uint64_t shadowCount)
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    removeEnvironmentLights();
    for (const auto& light : lights) {
        LightHandle handle;
        setLight(handle, light, true);
        m_environmentLights.push_back({ handle, light });
    }
    // Set last, since removeEnvironmentLights resets the count to zero.
    m_environmentShadowLightCount = shadowCount;
}

void Scene::removeEnvironmentLights()
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    if (m_environmentShadowLightCount != 0) {
        releaseShadowMapsOfType(Directional);
        m_environmentShadowLightCount = 0;
    }
    std::vector<LightEntry> removed;
    removed.swap(m_environmentLights);
    // Lights were appended in order, so going backwards erases the highest index first. Handles 3,
    // 4, 5 are removed as 5, 4, 3. Going forwards, erasing 3 would move the light of handle 4 to
    // index 3, and the swapped-out handles are not renumbered.
    for (auto entry = removed.rbegin(); entry != removed.rend(); ++entry)
        setLight(entry->handle, entry->light, false);
}

std::vector<Scene::LightEntry> Scene::getEnvironmentLights() const
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    return m_environmentLights;
}

std::uint64_t Scene::getEnvironmentShadowLightCount() const
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    return m_environmentShadowLightCount;
}

} // namespace MIRAVEL::mview
