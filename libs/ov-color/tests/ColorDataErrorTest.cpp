#include <ov/base/Error.h>
#include <ov/color/ColorDataError.h>
#include <ov/color/ColorSpace.h>
#include <ov/color/IdentityColorTransform.h>
#include <ov/color/SpectralResampleColorTransform.h>
#include <ov/color/Spectrum.h>
#include <ov/color/SpectrumResampler.h>
#include <ov/color/Wavelengths.h>

#include <gtest/gtest.h>

#include <exception>
#include <functional>
#include <memory>
#include <stdexcept>

namespace {

using ov::VectorXf;

template <typename E> bool isA(const std::exception_ptr& error)
{
    try {
        std::rethrow_exception(error);
    } catch (const E&) {
        return true;
    } catch (...) {
        return false;
    }
}

VectorXf range(float first, float last, float step)
{
    return VectorXf::LinSpaced(static_cast<Eigen::Index>((last - first) / step) + 1, first, last);
}

/// Bad colour data fails as a colour data error that is also the standard
/// exception the function documents; a transform built from parts that do
/// not fit together is a mistake of the calling code and stays outside the
/// family.
TEST(ColorDataErrorTest, BadDataIsOfTheFamilyAndBugsAreNot)
{
    struct Case {
        const char* what;
        std::function<void()> fail;
        bool (*isStandardType)(const std::exception_ptr&);
        bool isBadData;
    };
    const Case cases[] = {
        { "colour space name", [] { ov::ColorSpace::fromName("CMYK"); }, isA<std::runtime_error>,
            true },
        { "white point name", [] { ov::ColorSpace::fromName("sRGB,D1"); }, isA<std::runtime_error>,
            true },
        { "resampled values",
            [] {
                ov::SpectrumResampler(range(400, 700, 10), range(400, 700, 5))
                    .resample(VectorXf::Zero(30));
            },
            isA<std::invalid_argument>, true },
        { "spectrum values",
            [] {
                ov::Spectrum spectrum { range(400, 700, 10), VectorXf::Zero(30) };
                ov::resample(spectrum, range(400, 700, 5));
            },
            isA<std::invalid_argument>, true },
        { "integrated values",
            [] {
                const ov::Spectrum spectrum { range(400, 700, 10), VectorXf::Zero(4) };
                ov::rectangularIntegrationVector(spectrum, false);
            },
            isA<std::invalid_argument>, true },
        { "post-transform",
            [] {
                ov::SpectralResampleColorTransform(range(380, 780, 5), range(400, 700, 10),
                    std::make_shared<const ov::IdentityColorTransform>(3));
            },
            isA<std::runtime_error>, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::exception_ptr error;
        try {
            c.fail();
        } catch (...) {
            error = std::current_exception();
        }
        ASSERT_NE(error, nullptr);
        EXPECT_TRUE(c.isStandardType(error));
        EXPECT_EQ(isA<ov::ColorDataError>(error), c.isBadData);
        EXPECT_EQ(isA<ov::Error>(error), c.isBadData);
    }
}

} // namespace
