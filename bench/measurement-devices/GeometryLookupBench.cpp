// Times getGeometries("45as15") on the 19 geometries of an Altair98 and the
// 46 of a Mizar against a baseline that reads the text once and compares the
// directions it names with each geometry's, and against a hash map from the
// name to the answer (a find and the copy of the answer that getGeometries
// returns), and prints the ratios.
//
// "repeated" asks one description again and again, as an import does for its
// samples, and is answered from the description's memory of earlier
// lookups; "first" is the first lookup of the name on a fresh copy of the
// description (the copying itself is measured apart and subtracted), where
// every geometry reads the name.
//
//   measurement-devices-bench [lookups per run, default 1000]

#include "BenchTiming.h"

#include <ov/measurement/BidirectionalGeometry.h>
#include <ov/measurement/Geometry.h>
#include <ov/measurement/devices/Altair9xDeviceDescription.h>
#include <ov/measurement/devices/MizarxDeviceDescription.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <numbers>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

using namespace ov::measurement;

const std::wstring lookupName = L"45as15";

/// The best of several runs of `lookups` calls, in milliseconds; `found`
/// receives the number of geometries of the last call.
template <typename Lookup> double bestMilliseconds(int lookups, Lookup&& lookup, std::size_t& found)
{
    return 1e3 * ov::bench::bestSeconds(7, [&] {
        for (int i = 0; i < lookups; ++i)
            found = lookup();
    });
}

/// Reads the text once, then compares directions only: what any lookup by
/// a theta-aspecular name has to do at the least.
std::size_t baselineLookup(const FixedGeometryDeviceDescription& device, const std::wstring& name)
{
    BidirectionalGeometry::Direction light;
    BidirectionalGeometry::Direction view;
    if (!BidirectionalGeometry::convertThetaAspecularStringToCartesian(name, light, view))
        return 0;
    const double threshold = std::cos(0.1 / 180.0 * std::numbers::pi);
    std::size_t found = 0;
    for (const GeometryPtr& geometry : device.getGeometries()) {
        const auto* bidirectional
            = dynamic_cast<const BidirectionalGeometry*>(geometry.get().get());
        if (bidirectional && dot(bidirectional->getLightDirection(), light) >= threshold
            && dot(bidirectional->getViewDirection(), view) >= threshold)
            ++found;
    }
    return found;
}

template <typename Device> void measure(const char* label, const Device& device, int lookups)
{
    std::size_t foundRepeated = 0;
    std::size_t foundFirst = 0;
    std::size_t foundByBaseline = 0;
    std::size_t copied = 0;
    const double repeatedMs = bestMilliseconds(
        lookups, [&] { return device.getGeometries(lookupName).size(); }, foundRepeated);
    const double copyAndFirstMs = bestMilliseconds(
        lookups, [&] { return Device(device).getGeometries(lookupName).size(); }, foundFirst);
    const double copyMs = bestMilliseconds(
        lookups, [&] { return Device(device).getNumGeometries(); }, copied);
    const double firstMs = std::max(copyAndFirstMs - copyMs, 0.0);
    const double baselineMs = bestMilliseconds(
        lookups, [&] { return baselineLookup(device, lookupName); }, foundByBaseline);

    // The same names a description is asked for, each with its answer.
    std::unordered_map<std::wstring, std::vector<GeometryPtr>> hashMap;
    for (const wchar_t* other : { L"45as-15", L"45as25", L"45as45", L"45as75", L"45as110" })
        hashMap.emplace(other, device.getGeometries(other));
    hashMap.emplace(lookupName, device.getGeometries(lookupName));
    std::size_t foundByHashMap = 0;
    const double hashMapMs = bestMilliseconds(
        lookups,
        [&] {
            const std::vector<GeometryPtr> answer = hashMap.find(lookupName)->second;
            return answer.size();
        },
        foundByHashMap);

    std::printf(
        "%-8s %2zu geometries, %d x getGeometries(\"45as15\"): repeated %7.3f ms, first %7.3f ms, "
        "baseline %7.3f ms, hash map %7.3f ms (found %zu/%zu/%zu/%zu)\n"
        "         ratios: repeated to hash map %6.2f, first to baseline %6.2f\n",
        label, static_cast<std::size_t>(device.getNumGeometries()), lookups, repeatedMs, firstMs,
        baselineMs, hashMapMs, foundRepeated, foundFirst, foundByBaseline, foundByHashMap,
        repeatedMs / hashMapMs, firstMs / baselineMs);
}

} // namespace

int main(int argc, char** argv)
{
    const int lookups = argc > 1 ? std::max(1, std::atoi(argv[1])) : 1000;
    measure("Altair98", Altair98DeviceDescription(L"1"), lookups);
    measure("Mizar", MizarxDeviceDescription(L"Mizar", L"1"), lookups);
    return 0;
}
