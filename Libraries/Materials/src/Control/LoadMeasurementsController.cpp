/*
 * Collects measurements from a list of files and hands them over through a single signal when
 * execute() has gone through the whole list. The file extension picks one of two readers, and both
 * append to the same result list, so measurements come out in file order. Failures are contained
 * where they occur: a bad measurement, material or file costs only itself, and what was appended
 * before it stays in the result.
 */
#include <Libraries/Materials/Control/LoadMeasurementsController.h>

#include <Libraries/Basics/PathText.h>
#include <Libraries/Materials/Descriptor/MaterialOrigin.h>
#include <Libraries/Materials/Files/LumfMaterialHandler.h>

#include <miravel/tinctra/TinctraReadAdaptor.h>

#include <ov/measurement/Measurement.h>

#include <boost/algorithm/string/predicate.hpp>

#include <exception>

namespace Libraries::Materials::Control {

namespace {

/// Appends `measurement` when it is a measurement proper.
void appendSupported(const std::shared_ptr<ov::measurement::AnyMeasurement>& measurement,
    ov::measurement::MeasurementList& result)
{
    // The cast gives null for a null pointer and for any other kind of AnyMeasurement, so both are
    // left out silently.
    if (auto proper = std::dynamic_pointer_cast<const ov::measurement::Measurement>(measurement))
        result.emplace_back(std::move(proper));
}

} // namespace

LoadMeasurementsController::LoadMeasurementsController(std::list<boost::filesystem::path> files)
    : LoadMeasurementsController(std::move(files), &MIRAVEL::tinctra::openTinctraFile)
{
}

// The public constructor without an opener delegates here, so passing a different opener replaces
// the access to ".tinctra" files only; ".lumf" files go through LumfMaterialHandler regardless.
LoadMeasurementsController::LoadMeasurementsController(
    std::list<boost::filesystem::path> files, TinctraOpener opener)
    : m_measurementsLoaded(std::make_unique<MeasurementsLoaded>())
    , m_files(std::move(files))
    , m_openTinctraFile(std::move(opener))
{
}

LoadMeasurementsController::~LoadMeasurementsController() = default;

void LoadMeasurementsController::execute()
{
    // Shared by all files and emitted once, even when it stays empty, so a listener gets an answer
    // in that case too.
    ov::measurement::MeasurementList result;
    for (const auto& path : m_files) {
        try {
            // extension() keeps the dot: "a.LUMF" gives ".LUMF", which matches ".lumf" without
            // regard to case. A file with another extension adds nothing.
            const std::string extension = path.extension().string();
            if (boost::algorithm::iequals(extension, ".tinctra"))
                readTinctraFile(path, result);
            else if (boost::algorithm::iequals(extension, ".lumf"))
                readMaterialFile(path, result);
        } catch (const std::exception&) {
            // An unreadable file is skipped; the others are still read.
        }
    }
    (*m_measurementsLoaded)(result);
}

void LoadMeasurementsController::readTinctraFile(
    const boost::filesystem::path& path, ov::measurement::MeasurementList& result) const
{
    const auto reader = m_openTinctraFile(Libraries::Basics::toWString(path));
    if (!reader)
        return;
    const std::size_t count = reader->measurementCount();
    for (std::size_t i = 0; i < count; ++i) {
        // The try sits inside the loop so that index i + 1 is still read after index i throws.
        try {
            appendSupported(reader->readMeasurement(i), result);
        } catch (const std::exception&) {
            // Only this measurement is lost.
        }
    }
}

void LoadMeasurementsController::readMaterialFile(
    const boost::filesystem::path& path, ov::measurement::MeasurementList& result) const
{
    Files::LumfMaterialHandler handler(path.string(), true, false);
    const auto descriptors = handler.createAllMaterialDescriptors();
    for (const auto& descriptor : *descriptors) {
        const auto* origin = dynamic_cast<const Descriptor::LumfFileMaterialOrigin*>(
            descriptor->getOrigin().get());
        // Without a material origin there is no name to select by.
        if (!origin)
            continue;
        try {
            // getMeasurements() takes no name and works on the handler's current material, so the
            // selection has to come first.
            handler.selectMaterial(origin->getMaterialName(), false);
            for (const auto& measurement : handler.getMeasurements())
                appendSupported(measurement, result);
        } catch (const std::exception&) {
            // The rest of this material is skipped.
        }
    }
}

} // namespace Libraries::Materials::Control
