// The load-measurements controller over colour exchange files (through a
// reader of the test's own, so one measurement can fail) and material files
// written by h5py (fixtures/make_handler_fixtures.py).

#include <Libraries/Materials/Control/LoadMeasurementsController.h>
#include <Libraries/Materials/Files/LumfMaterialHandler.h>

#include <miravel/tinctra/TinctraReadAdaptor.h>

#include <ov/measurement/FixedGeometryDeviceDescription.h>
#include <ov/measurement/Measurement.h>

#include <TestTools.h>

#include <gtest/gtest.h>

#include <stdexcept>

using Libraries::Materials::Control::LoadMeasurementsController;

namespace {

const std::filesystem::path handlerFixtures = MATERIALS_HANDLER_FIXTURES;

/// Five measurements "t0" to "t4"; reading the third throws.
class FailingThirdReader final : public MIRAVEL::tinctra::TinctraReadAdaptor {
public:
    bool isVersion3() const override { return true; }
    // Includes the measurement that cannot be read, so the controller does ask for it.
    std::size_t measurementCount() const noexcept override { return 5; }
    std::wstring measurementName(std::size_t index) const override
    {
        return L"t" + std::to_wstring(index);
    }
    std::shared_ptr<ov::measurement::AnyMeasurement> readMeasurement(
        std::size_t index) const override
    {
        // Indexes start at 0, so 2 is the third measurement, "t2".
        if (index == 2)
            throw std::runtime_error("unreadable measurement");
        const ov::measurement::DeviceDescriptionPtr instrument(
            std::make_shared<const ov::measurement::FixedGeometryDeviceDescription>());
        return std::make_shared<ov::measurement::Measurement>(instrument, measurementName(index));
    }
};

/// Runs the controller on `files` and gives the names of every emission.
std::vector<std::vector<std::wstring>> run(const std::list<boost::filesystem::path>& files)
{
    // The factory hands out the failing reader whatever the path, so a colour exchange file need
    // not exist on disk.
    std::vector<std::wstring> opened;
    LoadMeasurementsController controller(files, [&opened](const std::wstring& path) {
        opened.push_back(path);
        return std::make_unique<FailingThirdReader>();
    });
    std::vector<std::vector<std::wstring>> emitted;
    // Connected before process() runs, as an emission without a listener would be lost. One inner
    // list is stored per emission, which lets the tests count emissions as well as names.
    controller.measurementsLoaded().connect([&emitted](ov::measurement::MeasurementList list) {
        std::vector<std::wstring> names;
        for (const auto& measurement : list)
            names.push_back(measurement->getName());
        emitted.push_back(names);
    });
    controller.process();
    return emitted;
}

} // namespace

// Four inputs, one emission: the first file lacks only "t2", "b.LuMf" adds "one" and "two", the
// text file is passed over, and "d.lumf", in the old 0.5 format, adds nothing without spoiling the
// rest.
TEST(LoadMeasurementsController, ReadsWhatItCanOfEveryFileAndEmitsOnce)
{
    MIRAVEL::utils::test::ScratchFolder scratch;
    // The mixed-case name checks that the extension is matched without regard to case.
    std::filesystem::copy_file(handlerFixtures / "measurements.lumf", scratch / "b.LuMf");
    std::filesystem::copy_file(handlerFixtures / "v05.lumf", scratch / "d.lumf");
    std::ofstream(scratch / "c.txt") << "not read";
    const auto emitted = run({ (scratch / "a.TINCTRA").string(), (scratch / "b.LuMf").string(),
        (scratch / "c.txt").string(), (scratch / "d.lumf").string() });
    ASSERT_EQ(emitted.size(), 1u);
    EXPECT_EQ(
        emitted[0], (std::vector<std::wstring> { L"t0", L"t1", L"t3", L"t4", L"one", L"two" }));
}

// Only the last extension counts, so "archive.lumf.bak" is not a material file. The signal still
// fires, with an empty list, so a listener can rely on an answer.
TEST(LoadMeasurementsController, OtherExtensionsAloneGiveOneEmptyList)
{
    const auto emitted = run({ "notes.txt", "archive.lumf.bak" });
    ASSERT_EQ(emitted.size(), 1u);
    EXPECT_TRUE(emitted[0].empty());
}

TEST(LoadMeasurementsController, MaterialMeasurementsComeFromTheHandler)
{
    Libraries::Materials::Files::LumfMaterialHandler handler(
        handlerFixtures / "measurements.lumf", true, false);
    // With false as second argument a failed selection is reported by the return value instead of
    // an exception.
    ASSERT_TRUE(handler.selectMaterial("first", false));
    EXPECT_TRUE(handler.getMeasurements().empty());
    ASSERT_TRUE(handler.selectMaterial("second", false));
    // The measurements follow the selection: the same handler gave none while "first" was
    // selected.
    EXPECT_EQ(handler.getMeasurements().size(), 2u);
    const auto descriptor
        = std::dynamic_pointer_cast<Libraries::Materials::Descriptor::SingleMaterialDescriptor>(
            handler.createDescriptor());
    ASSERT_TRUE(descriptor);
    const auto& summaries = descriptor->getMeasurementSummaries();
    // Has to stop the test on a wrong size, because the entries are accessed by index below.
    ASSERT_EQ(summaries.size(), 2u);
    EXPECT_EQ(summaries[0].name, L"one");
    EXPECT_EQ(summaries[1].instrument, L"Orvane M1");
}
