/*
 * Checks how a DeviceDescription builds its name, decides whether two descriptions mean the same
 * device, and behaves when copied or moved. The base class leaves its geometry queries to
 * subclasses, so a tiny subclass answers them with nothing, and a second one replaces the model
 * getter. Each test builds its own descriptions and shares no state with the others.
 */
#include <ov/measurement/DeviceDescription.h>

#include <ov/measurement/AnnularSpotGeometry.h>
#include <ov/measurement/geometry/DiscAperture.h>

#include <gtest/gtest.h>

#include <string>
#include <utility>

namespace ov::measurement {
namespace {

/// The smallest concrete description: no geometries.
class BareDevice : public DeviceDescription {
public:
    using DeviceDescription::DeviceDescription;
    std::vector<GeometryPtr> getGeometries(const std::wstring&) const override { return {}; }
    std::shared_ptr<const Geometry> getGeometry(const std::wstring&) const override
    {
        return nullptr;
    }
};

/// A description whose model comes from its getter, not the field.
class RenamedModelDevice : public BareDevice {
public:
    using BareDevice::BareDevice;
    std::wstring getModel() const override { return L"Override"; }
};

TEST(DeviceDescriptionTest, NameJoinsManufacturerModelAndSerialNumber)
{
    struct Case {
        const wchar_t* manufacturer;
        const wchar_t* model;
        const wchar_t* serialNumber;
        const wchar_t* name;
    };
    // The placeholder text appears when manufacturer and model are both empty, and a serial number
    // is still appended to it. With M, X and 123 the parts join as "M X S/N 123"; an empty part
    // leaves no extra blank behind.
    const Case cases[] = {
        { L"", L"", L"", L"unkown device" },
        { L"", L"", L"123", L"unkown device S/N 123" },
        { L"", L"X", L"", L"X" },
        { L"M", L"", L"", L"M" },
        { L"M", L"X", L"123", L"M X S/N 123" },
    };
    for (const Case& c : cases) {
        const BareDevice device(c.manufacturer, c.model, c.serialNumber);
        EXPECT_EQ(device.getName(), c.name) << ::testing::PrintToString(std::wstring(c.name));
    }
}

TEST(DeviceDescriptionTest, NameFollowsOverriddenGetters)
{
    // The stored model is X, so a result of "M X" would mean that getName read the field and
    // bypassed the virtual getter.
    const RenamedModelDevice device(L"M", L"X", L"");
    EXPECT_EQ(device.getName(), L"M Override");
}

TEST(DeviceDescriptionTest, SameDeviceComparesMakerModelAndSerialNumberExactly)
{
    BareDevice device(L"M", L"X", L"abc");
    // Firmware version and calibration standard are set on one side, to show that they don't take
    // part in the comparison.
    BareDevice otherFirmware(L"M", L"X", L"abc");
    otherFirmware.setFirmwareVersion(L"2.0");
    otherFirmware.setCalibrationStandard(L"OTHER");
    EXPECT_TRUE(device.isSameDevice(otherFirmware));

    const BareDevice otherCase(L"M", L"X", L"ABC");
    EXPECT_FALSE(device.isSameDevice(otherCase));
}

TEST(DeviceDescriptionTest, CopySharesThePreviewAndMoveTakesItOver)
{
    BareDevice device(L"M", L"X", L"1");
    device.setSDKVersion(L"sdk");
    const std::shared_ptr<const Geometry> preview
        = AnnularSpotGeometry::get45_0(ov::make_not_null_shared<geometry::DiscAperture>(2.0, L""),
            StandardIllumination(StandardIllumination::M0_Incandescent))
              .get();
    device.setPreviewGeometry(preview);

    const BareDevice copy(device);
    EXPECT_EQ(copy.getSDKVersion(), L"sdk");
    // Comparing the pointers proves that both descriptions refer to one preview object, not to
    // equal clones.
    EXPECT_EQ(copy.getPreviewGeometry(), preview);

    // The standard leaves a moved-from wstring valid but unspecified, so the empty texts checked
    // on the source below are a promise of DeviceDescription itself.
    const BareDevice moved(std::move(device));
    EXPECT_EQ(moved.getName(), L"M X S/N 1");
    EXPECT_EQ(moved.getSDKVersion(), L"sdk");
    EXPECT_EQ(moved.getPreviewGeometry(), preview);
    // NOLINTBEGIN(bugprone-use-after-move)
    EXPECT_EQ(device.getName(), L"unkown device");
    EXPECT_EQ(device.getSDKVersion(), L"");
    EXPECT_EQ(device.getPreviewGeometry(), nullptr);
    // NOLINTEND(bugprone-use-after-move)
}

} // namespace
} // namespace ov::measurement
