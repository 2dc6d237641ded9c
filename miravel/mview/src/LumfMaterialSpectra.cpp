/*
 * Decides whether example reflectance spectra can be derived from a material's own data, and
 * simulates them. The checks and the computation each exist for file nodes and for in-memory
 * items. Both computing variants create a CPU decoder with a spectral colour spec and meet in
 * simulateExampleSpectra, which evaluates the material under an instrument's geometries at
 * pseudo-random positions. Callers should run the matching check first and pass the wavelengths
 * that the result is to have.
 */
#include <miravel/mview/LumfMaterialSpectra.h>

#include <miravel/decode/DecoderCreation.h>

#include <lumf/decoding/CPUDecoderInterface.h>
#include <lumf/node/ColorSpecNodes.h>
#include <lumf/node/MaterialNodes.h>
#include <lumf/node/RepresentationNodes.h>
#include <lumf/node/RepresentationQueries.h>
#include <lumf/resource/ColorSpec.h>
#include <lumf/resource/LumfMaterialItem.h>
#include <lumf/resource/LumfRepresentationItem.h>
#include <lumf/resource/LumfResourceItem.h>

#include <ov/color/Wavelengths.h>
#include <ov/measurement/Geometry.h>
#include <ov/measurement/devices/Altair9xDeviceDescription.h>
#include <ov/measurement/geometry/SingleDirection.h>

#include <array>
#include <random>
#include <vector>

namespace MIRAVEL::mview {
namespace {

using lumf::resource::LumfRepresentationItem;

/// The direction of an emitter or pickup, as floats.
std::array<float, 3> directionOf(const ov::measurement::geometry::SampleSource& source)
{
    // A source with a single direction gives it exactly; other sources are represented by one
    // direction sample.
    const auto* single = dynamic_cast<const ov::measurement::geometry::SingleDirection*>(&source);
    const ov::measurement::geometry::Direction direction
        = single ? single->getDirection() : source.getDirectionSample().direction;
    return { float(direction(0, 0)), float(direction(1, 0)), float(direction(2, 0)) };
}

/// One uniform number: a 32-bit output in single precision over 2^32.
float uniformNumber(std::mt19937& engine)
{
    // An output of 2147483648 gives 0.5. The largest outputs round up to 2^32 in single precision,
    // so the result can be exactly 1 and the range is closed at both ends.
    return float(engine()) / 4294967296.0f;
}

/// Pre-order over the item and its sub-items: true once a resource holds
/// spectral data, unless another colour resource needs reference spectra to
/// be converted (not asked when `referenceSpectra` says the material has
/// some).
bool holdsConvertibleSpectralData(
    const LumfRepresentationItem& item, bool referenceSpectra, bool& spectral)
{
    for (const auto& [key, resource] : item.getResources()) {
        if (!resource)
            continue;
        // Only the first spectral resource found skips the colour check; later ones go through it
        // as well.
        if (!spectral && resource->isSpectral()) {
            spectral = true;
            continue;
        }
        const bool colour = resource->getParameterType() == RepresentationParameterTypeBase::Color;
        if (colour && !referenceSpectra && !resource->isCanonical(true))
            return false;
    }
    // The flag is passed by reference, so spectral data found in one sub-item counts for the whole
    // tree. A false from below ends the walk at once.
    for (std::size_t position = 0; position < item.getNumSubItems(); ++position)
        if (const auto* sub = item.getSubItem(position))
            if (!holdsConvertibleSpectralData(*sub, referenceSpectra, spectral))
                return false;
    return true;
}

// The walk also returns true for an item without spectral data, hence the extra test of the flag.
bool holdsConvertibleSpectralData(const LumfRepresentationItem& item, bool referenceSpectra)
{
    bool spectral = false;
    return holdsConvertibleSpectralData(item, referenceSpectra, spectral) && spectral;
}

lumf::resource::ColorSpecPtr spectralSpec(const ov::VectorXf& wavelengths)
{
    return lumf::resource::ColorSpec::makeSpectral(wavelengths, "spectral");
}

} // namespace

// 35 values from 380 to 720 nm are 34 steps of 10 nm. The vector is built on first use and lives
// until the program ends, so the reference may be kept.
const ov::VectorXf& exampleSpectraWavelengths()
{
    static const ov::VectorXf wavelengths
        = ov::getRegularWavelengths(380.0f, 720.0f, ov::WavelengthCount(35));
    return wavelengths;
}

// The cheaper tests come first; the material item is built from the node only when the resources
// themselves must be examined.
bool canComputeExampleSpectra(lumf::LumfRepresentationNode* node, bool requireSpectralData)
{
    if (!node || !decode::cpuDecoderSupportsNode(node))
        return false;
    if (!requireSpectralData)
        return true;
    // Format 1.6 or later with a spectral resource.
    if (!node->supportsSpectralRendering())
        return false;
    bool referenceSpectra = false;
    if (auto* material = lumf::getOwningMaterial(*node))
        if (auto* spectra = material->getExampleReflectanceSpectra(false))
            referenceSpectra = spectra->hasDataset("Data");
    const lumf::resource::LumfMaterialItem material(node);
    const auto* item = material.getRepresentation(0);
    return item && holdsConvertibleSpectralData(*item, referenceSpectra);
}

bool canComputeExampleSpectra(LumfRepresentationItem* item, bool requireSpectralData)
{
    if (!item || !decode::cpuDecoderSupportsItems(item->getRepresentationClass(false)))
        return false;
    if (!requireSpectralData)
        return true;
    const auto* material = lumf::resource::LumfMaterialItem::findMaterialItem(item);
    // An item without a parent material counts as having no reference spectra, which makes the
    // colour check stricter.
    const bool referenceSpectra = material && material->getExampleSpectra().values.rows() > 0;
    return holdsConvertibleSpectralData(*item, referenceSpectra);
}

// The spectral spec makes the decoder work at the given wavelengths. If none can be created, the
// null pointer makes simulateExampleSpectra return false.
bool computeExampleSpectra(lumf::LumfRepresentationNode* node, const ov::VectorXf& wavelengths,
    ov::SpectrumArray& spectra, std::size_t count)
{
    const auto decoder = decode::createCpuDecoder(
        node, spectralSpec(wavelengths), lumf::ImageOrigin(lumf::ImageOrigin::TOP_LEFT), nullptr);
    return simulateExampleSpectra(decoder.get(), wavelengths, spectra, count);
}

bool computeExampleSpectra(LumfRepresentationItem* item, const ov::VectorXf& wavelengths,
    ov::SpectrumArray& spectra, std::size_t count)
{
    const auto decoder = decode::createCpuDecoderFromItem(
        item, spectralSpec(wavelengths), lumf::ImageOrigin(lumf::ImageOrigin::TOP_LEFT), nullptr);
    return simulateExampleSpectra(decoder.get(), wavelengths, spectra, count);
}

// Fills one row per sample and one column per wavelength. The decoder must deliver as many
// channels as there are wavelengths, since the buffer has just that size. When it returns false,
// the caller's spectra are untouched.
bool simulateExampleSpectra(const lumf::decoding::v1_9::detail::CPUDecoderInterface* decoder,
    const ov::VectorXf& wavelengths, ov::SpectrumArray& spectra, std::size_t count)
{
    if (!decoder || count == 0)
        return false;
    const ov::measurement::Altair98UnofficialGeometriesDeviceDescription instrument(L"Simulated");
    const auto& geometries = instrument.getGeometries();
    // The fixed seed makes the positions, and so the spectra, repeatable from one load to the
    // next.
    std::mt19937 engine(5489u);
    std::vector<std::array<float, 2>> positions(count);
    for (auto& position : positions) {
        const float a = uniformNumber(engine);
        const float b = uniformNumber(engine);
        // The first number drawn becomes the second coordinate. Changing this order would change
        // the simulated spectra.
        position = { b, a };
    }
    const auto channels = static_cast<Eigen::Index>(wavelengths.size());
    spectra.wavelengths = wavelengths;
    spectra.values = ov::RowMajorMatrixXf::Zero(static_cast<Eigen::Index>(count), channels);
    std::vector<float> buffer(static_cast<std::size_t>(channels));
    for (std::size_t sample = 0; sample < count; ++sample) {
        // Geometries are used in turn: with 6 of them, sample 7 would take geometry 1 again, at a
        // new position.
        const auto& geometry = *geometries[sample % geometries.size()];
        const std::array<float, 3> light = directionOf(*geometry.getEmitter());
        const std::array<float, 3> view = directionOf(*geometry.getPickup());
        decoder->evaluateBrdf(
            buffer.data(), nullptr, light.data(), view.data(), positions[sample].data(), nullptr);
        for (Eigen::Index channel = 0; channel < channels; ++channel)
            spectra.values(static_cast<Eigen::Index>(sample), channel)
                = buffer[static_cast<std::size_t>(channel)];
    }
    return true;
}

} // namespace MIRAVEL::mview
