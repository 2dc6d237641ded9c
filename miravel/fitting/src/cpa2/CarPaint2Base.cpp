/*
 * Checks whether a node holds a CarPaint2 representation of a supported version and prepares what
 * evaluation needs from it: the colour transforms, the flake step and the clear coat layer.
 * canLoad answers quietly with a bool, while checkClassAndVersion reports the same conditions
 * through fail. finishFlakes relies on the transform the object already holds when no flakes were
 * read.
 */
#include "CarPaint2Loading.h"
#include "Cpa2Support.h"

#include <miravel/cpa2/CarPaint2.h>

#include <lumf/RepresentationClass.h>
#include <lumf/node/RepresentationNodes.h>
#include <lumf/node/RepresentationQueries.h>
#include <lumf/resource/LumfRepresentationItem.h>
#include <lumf/resource/RepresentationVersions.h>
#include <miravel/utils/Logger.h>
#include <ov/color/ColorTransform.h>

namespace MIRAVEL::cpa2 {

using detail::fail;

namespace {

bool isCarPaint2(const lumf::RepresentationClass& representationClass)
{
    return representationClass.isSet()
        && representationClass.value() == RepresentationClassBase::CarPaint2;
}

} // namespace

CarPaintBase::~CarPaintBase() = default;

// A null node gives false. The negated comparison accepts a version equal to the minimum.
bool CarPaintBase::canLoad(const lumf::LumfRepresentationNode* node)
{
    return node && isCarPaint2(lumf::getRepresentationClass(*node, true))
        && !(lumf::getMinimumVersionForRepresentation(node) < detail::minimumVersion);
}

void CarPaintBase::setColorTableTransform(
    const lumf::resource::ColorSpecPtr& tableSpec, const lumf::resource::ColorSpecPtr& target)
{
    // The member is assigned before it is tested, so it is null when fail is called, whether the
    // specification was missing or gave no transform.
    colorTableTransform = tableSpec ? tableSpec->transformTo(target, 1, true) : nullptr;
    if (!colorTableTransform)
        fail("CarPaint2 color table has an invalid color specification");
}

void CarPaintBase::finishFlakes(
    FlakeBtf& flakes, bool read, const lumf::resource::ColorSpecPtr& targetSpec)
{
    // Without flakes the previous transform is kept and still determines the channel count of the
    // empty table; with no transform the count is 0.
    if (!read) {
        flakes.makeEmpty(flakeTransform ? flakeTransform->getNumberOfInputChannels() : 0);
        lightSigma = 1.0f;
        return;
    }
    flakeTransform
        = flakes.colorSpec ? flakes.colorSpec->transformTo(targetSpec, 1, true) : nullptr;
    if (!flakeTransform)
        fail("CarPaint2 flakes have an invalid color specification");
    // A record without flake angles has no step; it keeps the value of no
    // flakes rather than an infinite one.
    constexpr double halfPi = 1.5707963267948966;
    // The quarter turn divided by the number of flake angles, in radians: 30 angles give about
    // 0.052.
    lightSigma = flakes.numThetaF > 0 ? float(halfPi / double(flakes.numThetaF)) : 1.0f;
}

namespace detail {

// The class is checked before the version, and a null node is reported as an invalid class.
void checkClassAndVersion(const lumf::LumfRepresentationNode* node)
{
    if (!node || !isCarPaint2(lumf::getRepresentationClass(*node, true)))
        fail("Invalid representation class. Should be 'CarPaint2'");
    if (lumf::getMinimumVersionForRepresentation(node) < minimumVersion)
        fail("Invalid representation version. Should be at least 1.1.0");
}

void logGettingBrdf()
{
    MIRAVEL_LOG(utils::getGlobalLogger(), ::base::logging::Severity::info) << L"get BRDF...";
}

void initCoatingLayer(brdf::CoatingLayer& layer,
    const std::shared_ptr<lumf::resource::LumfRepresentationItem>& coat,
    const lumf::resource::ColorSpecPtr& targetSpec, int textureFlags,
    const lumf::ImageOrigin& textureOrigin)
{
    // The coat is read in sRGB_E, whereas its textures are prepared for targetSpec below. They
    // must be prepared after the layer has been initialised. The size is local and does not reach
    // the caller.
    if (!layer.initFromRepresentationItem(coat, lumf::resource::ColorSpec::sRGB_E()))
        fail("The clear coat of the car paint describes no coat");
    lumf::resource::SizeMM sizeMM { 0.0, 0.0 };
    layer.prepareTextures(textureFlags, textureOrigin, { 0, 0 }, sizeMM, targetSpec);
}

} // namespace detail

} // namespace MIRAVEL::cpa2
