/*
 * Declares the device, sample and measurement classes by name and adds pointer and list aliases on
 * top of the geometry declarations. The lists hold shared pointers to const, so copying a
 * SampleList or MeasurementList copies pointers and both lists share the same objects.
 */
#pragma once

#include <ov/base/NotNull.h>
#include <ov/measurement/GeometryFwd.h>

#include <memory>
#include <vector>

namespace ov::measurement {

class DeviceDescription;

class Sample;
class ReflectanceSample;
class TransmittanceSample;
class GlossSample;

class AnyMeasurement;
class Measurement;
class UnsupportedMeasurement;

using SpotGeometryPtr = ov::not_null<std::shared_ptr<const SpotGeometry>>;
using ImageGeometryPtr = ov::not_null<std::shared_ptr<const ImageGeometry>>;
using GlossGeometryPtr = ov::not_null<std::shared_ptr<const GlossGeometry>>;
using DeviceDescriptionPtr = ov::not_null<std::shared_ptr<const DeviceDescription>>;

using SamplePtr = ov::not_null<std::shared_ptr<const Sample>>;
using SampleList = std::vector<SamplePtr>;
using MeasurementPtr = ov::not_null<std::shared_ptr<const Measurement>>;
using MeasurementList = std::vector<MeasurementPtr>;

} // namespace ov::measurement
