#pragma once

#include <Libraries/Control/Base/Controller.h>

#include <ov/measurement/MeasurementFwd.h>

#include <boost/filesystem/path.hpp>
#include <boost/signals2/signal.hpp>

#include <functional>
#include <list>
#include <memory>
#include <string>

namespace MIRAVEL::tinctra {
class TinctraReadAdaptor;
}

namespace Libraries::Materials::Control {

/// Imports the measurements of colour exchange files (".tinctra") and
/// material files (".lumf", opened read-only with the version check) that
/// the user picked, and reports them all at the end, once, in the order of
/// the files. What cannot be read is skipped without a message;
/// unsupported measurements are dropped. Runs once on a control thread;
/// the signal is emitted there.
class LoadMeasurementsController : public Libraries::Control::Base::Controller {
public:
    using MeasurementsLoaded = boost::signals2::signal<void(ov::measurement::MeasurementList)>;
    /// Opens a colour exchange file; null for one no reader accepts.
    using TinctraOpener = std::function<std::unique_ptr<MIRAVEL::tinctra::TinctraReadAdaptor>(
        const std::wstring& path)>;

    explicit LoadMeasurementsController(std::list<boost::filesystem::path> files);
    /// With another opener of colour exchange files than the import's own.
    LoadMeasurementsController(std::list<boost::filesystem::path> files, TinctraOpener opener);
    ~LoadMeasurementsController() override;

    MeasurementsLoaded& measurementsLoaded() noexcept { return *m_measurementsLoaded; }

protected:
    void execute() override;

private:
    void readTinctraFile(
        const boost::filesystem::path& path, ov::measurement::MeasurementList& result) const;
    void readMaterialFile(
        const boost::filesystem::path& path, ov::measurement::MeasurementList& result) const;

    std::unique_ptr<MeasurementsLoaded> m_measurementsLoaded;
    std::list<boost::filesystem::path> m_files;
    TinctraOpener m_openTinctraFile;
};

} // namespace Libraries::Materials::Control
