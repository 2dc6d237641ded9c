// Makes the single-pixel geometry of every pixel of the 480 x 360 image
// geometries "r15as45" (bidirectional) and "r15d" (diffuse) of a Rigel12,
// and the same number of pixel apertures and spot geometries built directly
// with std::make_shared and an snprintf name: the allocation floor. Prints
// the seconds per image geometry and the ratio to the floor.
//
// Run by hand: measurement-rigel-bench [repetitions]

#include "BenchTiming.h"

#include <ov/measurement/BidirectionalImageGeometry.h>
#include <ov/measurement/BidirectionalSpotGeometry.h>
#include <ov/measurement/DiffuseOrthoImageGeometry.h>
#include <ov/measurement/SphereGeometry.h>
#include <ov/measurement/devices/RigelxDeviceDescription.h>
#include <ov/measurement/geometry/IdealDiffuseIllumination.h>
#include <ov/measurement/geometry/RectangularAperture.h>
#include <ov/measurement/geometry/SingleDirection.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

namespace {

using namespace ov::measurement;
using ov::bench::bestSeconds;

/// Keeps the optimiser from dropping a result.
volatile std::uintptr_t sink = 0;

// Visits the pixels row by row and adds the address of each result to the sink, so that every call
// has a visible effect. The returned handle is a temporary that ends with the statement, so the
// time includes letting go of each geometry as well as getting it.
void everySinglePixelGeometry(const ImageGeometry& image)
{
    for (std::uint64_t row = 0; row < image.getHeightPixel(); ++row)
        for (std::uint64_t column = 0; column < image.getWidthPixel(); ++column)
            sink = sink
                + reinterpret_cast<std::uintptr_t>(
                    image.getSinglePixelGeometry(column, row).get().get());
}

/// The pixel aperture as ImageGeometry lays the pixels out, named with
/// snprintf.
std::shared_ptr<const geometry::Aperture> makePixelAperture(
    const ImageGeometry& image, std::uint64_t column, std::uint64_t row)
{
    const ov::SizeT<double> pixelSize { image.getWidthMM() / double(image.getWidthPixel()),
        image.getHeightMM() / double(image.getHeightPixel()) };
    // The origin is the middle of the image, x grows with the column and y falls with the row, so
    // row 0 is at the top. The 0.5 picks the middle of a pixel: with 480 columns over 48 mm a
    // pixel is 0.1 mm wide, and column 0 lies at 0.05 - 24 = -23.95 mm.
    const ov::PointT<double> centre { (double(column) + 0.5) * pixelSize.width
            - image.getWidthMM() / 2,
        image.getHeightMM() / 2 - (double(row) + 0.5) * pixelSize.height };
    // Two 64-bit numbers take at most 20 digits each, so the longest name is 6 + 20 + 2 + 20 = 48
    // characters and is never cut off. The returned length therefore stays inside the buffer when
    // it serves as the end of the range below.
    char name[64];
    const int length = std::snprintf(name, sizeof name, "Pixel %llu, %llu",
        static_cast<unsigned long long>(column), static_cast<unsigned long long>(row));
    // The range constructor widens the name one char at a time, which is enough because the text
    // is plain ASCII.
    return std::make_shared<geometry::RectangularAperture>(
        pixelSize, centre, std::wstring(name, name + length));
}

// Walks the pixels in the same order as everySinglePixelGeometry and feeds the same sink, so the
// two loops differ only in how a geometry is made. makeSpot has to return a smart pointer; its
// spot is released before the next pixel starts.
template <typename MakeSpot> void everyPixelByHand(const ImageGeometry& image, MakeSpot&& makeSpot)
{
    for (std::uint64_t row = 0; row < image.getHeightPixel(); ++row)
        for (std::uint64_t column = 0; column < image.getWidthPixel(); ++column) {
            const geometry::AperturePtr aperture(makePixelAperture(image, column, row));
            sink = sink + reinterpret_cast<std::uintptr_t>(makeSpot(aperture).get());
        }
}

// The result shares ownership with the source. T must match the object's real type or a base of
// it, since the cast gives a null pointer otherwise.
template <typename T>
ov::not_null<std::shared_ptr<const T>> as(const geometry::SampleSourcePtr& source)
{
    return ov::not_null<std::shared_ptr<const T>>(std::dynamic_pointer_cast<const T>(source.get()));
}

void report(const char* label, double seconds, double floorSeconds)
{
    std::printf("%-28s %8.4f s per image   floor %8.4f s   ratio %5.2f\n", label, seconds,
        floorSeconds, seconds / floorSeconds);
}

} // namespace

int main(int argc, char** argv)
{
    // Text that is not a number reads as 0, and the lower bound turns that and negative values
    // into one run.
    const int repetitions = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    const Rigel12DeviceDescription rigel12(L"bench");

    const auto bidirectional = rigel12.getImageGeometry(L"r15as45");
    const auto diffuse = rigel12.getImageGeometry(L"r15d");
    if (!bidirectional || !diffuse) {
        std::fprintf(stderr, "the Rigel12 lacks an image geometry\n");
        return 1;
    }
    std::printf("%llu x %llu pixels, best of %d runs\n",
        static_cast<unsigned long long>(bidirectional->getWidthPixel()),
        static_cast<unsigned long long>(bidirectional->getHeightPixel()), repetitions);

    // A reference cast throws std::bad_cast on a different type instead of giving null. The
    // reference points into the object that the handle above keeps alive.
    const auto& bidirectionalImage
        = dynamic_cast<const BidirectionalImageGeometry&>(*bidirectional);
    // Both directions are fetched once, outside the timed code, and shared by all spots, so the
    // floor pays for the aperture, its name and the spot but not for these casts.
    const auto light = as<geometry::SingleDirection>(bidirectionalImage.getEmitter());
    const auto view = as<geometry::SingleDirection>(bidirectionalImage.getPickup());
    const double bidirectionalSeconds
        = bestSeconds(repetitions, [&] { everySinglePixelGeometry(bidirectionalImage); });
    const double bidirectionalFloor = bestSeconds(repetitions, [&] {
        everyPixelByHand(bidirectionalImage, [&](const geometry::AperturePtr& aperture) {
            return std::make_shared<BidirectionalSpotGeometry>(light, view, aperture,
                bidirectionalImage.getName(), bidirectionalImage.getIllumination());
        });
    });
    report("r15as45 (bidirectional)", bidirectionalSeconds, bidirectionalFloor);

    const auto& diffuseImage = dynamic_cast<const DiffuseOrthoImageGeometry&>(*diffuse);
    const auto emitter = as<geometry::IdealDiffuseIllumination>(diffuseImage.getEmitter());
    const auto pickup = as<geometry::SingleDirection>(diffuseImage.getPickup());
    const double diffuseSeconds
        = bestSeconds(repetitions, [&] { everySinglePixelGeometry(diffuseImage); });
    // The name and illumination are asked for again at every pixel, so their cost is part of the
    // floor, as in the bidirectional case.
    const double diffuseFloor = bestSeconds(repetitions, [&] {
        everyPixelByHand(diffuseImage, [&](const geometry::AperturePtr& aperture) {
            return std::make_shared<SphereGeometry>(
                emitter, pickup, aperture, diffuseImage.getName(), diffuseImage.getIllumination());
        });
    });
    report("r15d (diffuse)", diffuseSeconds, diffuseFloor);
    return 0;
}
