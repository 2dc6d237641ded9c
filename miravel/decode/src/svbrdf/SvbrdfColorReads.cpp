/*
 * Finds the colour resources an svbrdf evaluation reads, pairs them with their transforms into the
 * model's colour spec and keeps the set for later calls. colorReads() first tries the published
 * set without a lock, then looks again under the mutex and builds a new set if that does not match
 * either. A set is filled completely before its pointer is published.
 */
#include "SvbrdfColorReads.h"

#include <lumf/node/ResourceSemantics.h>

#include <mutex>

namespace MIRAVEL::brdf {

namespace {

using Resources = std::array<const lumf::resource::Resource*, std::size_t(ColorSlot::Count)>;

bool matches(const svbrdf::ColorReads* reads, const lumf::resource::ColorSpec* spec,
    const Resources& resources)
{
    if (!reads || reads->colorSpec.get() != spec)
        return false;
    for (std::size_t i = 0; i < resources.size(); ++i) {
        const ColorRead& read = reads->reads[i];
        // A resource can be given another colour spec while its pointer stays the same, so the
        // spec noted at build time is compared as well; without this the old transform would be
        // kept.
        if (read.resource.get() != resources[i]
            || (resources[i] && read.resourceSpec != resources[i]->getColorSpec()))
            return false;
    }
    return true;
}

/// One texel in one level in every component: every read gives the same.
bool isConstant(const lumf::resource::Resource& resource)
{
    if (resource.components.empty())
        return false;
    for (const auto& levels : resource.components) {
        if (!levels || levels->size() != 1)
            return false;
        const auto& image = levels->front();
        if (image.getWidth() != 1 || image.getHeight() != 1 || image.getDepth() != 1)
            return false;
    }
    return true;
}

} // namespace

const svbrdf::ColorReads& svbrdf::colorReads() const
{
    // The order must follow ColorSlot, because the position here becomes the index into reads: the
    // coat's colour at position 5 is read back as CoatTransmission.
    const std::array<const ResourcePtr*, std::size_t(ColorSlot::Count)> slots {
        &parameters[lumf::DiffuseColor],
        &parameters[lumf::TransmissionColor],
        &parameters[lumf::SpecularColor],
        &diffuseFactor,
        &specularFactor,
        &coatParameters[lumf::TransmissionColor],
        &parameters[lumf::SheenColor],
    };
    Resources resources;
    for (std::size_t i = 0; i < slots.size(); ++i)
        resources[i] = slots[i]->get();

    // The model is read-only while it is evaluated, so a published set that
    // still matches stays valid for the whole evaluation.
    const ColorReads* published = m_colorReads->published.load(std::memory_order_acquire);
    if (matches(published, colorSpec.get(), resources))
        return *published;

    const std::lock_guard lock(m_colorReads->mutex);
    // Another thread may have published a fitting set while this one waited for the lock. The
    // mutex already orders this load, so relaxed is enough.
    published = m_colorReads->published.load(std::memory_order_relaxed);
    if (matches(published, colorSpec.get(), resources))
        return *published;
    auto reads = std::make_unique<ColorReads>();
    reads->colorSpec = colorSpec;
    reads->channels = colorSpec ? int(colorSpec->getNumChannels()) : 0;
    for (std::size_t i = 0; i < slots.size(); ++i) {
        ColorRead& read = reads->reads[i];
        read.resource = *slots[i];
        if (read.resource)
            read.resourceSpec = read.resource->getColorSpec();
        // As the resource's own transformed read chooses it: none for a
        // resource that holds no colour.
        if (read.resource && colorSpec)
            read.transform = read.resource->getColorTransform(colorSpec);
        if (read.transform) {
            read.inputs = read.transform->getNumberOfInputChannels();
            read.outputs = read.transform->getNumberOfOutputChannels();
        }
        // A one-texel image is converted once here, at position (0, 0). If that read fails,
        // constant stays empty, just as for a larger image.
        if (read.resource && reads->channels > 0 && isConstant(*read.resource)) {
            std::vector<float> values(std::size_t(reads->channels));
            if (read.resource->getValuesAtMM(values.data(), values.size(), { 0.0, 0.0 },
                    lumf::ImageOrigin(), 0, false, colorSpec, true, 0))
                read.constant = std::move(values);
        }
    }
    m_colorReads->current = std::move(reads);
    // Pairs with the acquire load above: a thread that sees the new pointer also sees the filled
    // set.
    m_colorReads->published.store(m_colorReads->current.get(), std::memory_order_release);
    return *m_colorReads->current;
}

} // namespace MIRAVEL::brdf
