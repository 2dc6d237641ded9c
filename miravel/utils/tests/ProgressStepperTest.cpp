/*
 * Drives a ProgressStepper with a listener that records the fractions it receives, and sums the
 * channels of a small float image.
 */
#include <miravel/utils/ImageChannelSums.h>
#include <miravel/utils/ProgressStepper.h>

#include <ov/image/Image.h>

#include <gtest/gtest.h>

#include <vector>

// The weighted progress steps and the per-channel sums of an image.

namespace MIRAVEL::utils {
namespace {

class RecordingListener : public ProgressListener {
public:
    std::vector<double> fractions;
    void setProgress(double fraction) override { fractions.push_back(fraction); }
    void setActionText(const ov::LocalizableString&) override { }
    void setActionText(const std::wstring&) override { }
    void log(const std::wstring&) override { }
    bool wasCanceled() override { return false; }
    ThreadCount getThreadCount() override { return { 1, 0 }; }
};

TEST(ProgressStepper, AdvancesNoFurtherThanTheTotal)
{
    RecordingListener listener;
    ProgressStepper stepper(&listener, 16);
    stepper.advanceBy(10);
    // The sub-progress covers steps 10 to 14, so one half reports 12/16. It does not move the
    // stepper itself, which is why the same 4 steps are advanced afterwards.
    const auto sub = stepper.subProgress(4);
    ASSERT_TRUE(sub);
    sub->setProgress(0.5);
    stepper.advanceBy(4);
    // 14 + 5 would be 19; the stepper stops at 16 and reports 1.0.
    stepper.advanceBy(5);
    EXPECT_EQ(listener.fractions, (std::vector<double> { 10.0 / 16, 12.0 / 16, 14.0 / 16, 1.0 }));
    EXPECT_EQ(stepper.current(), 16);

    // Without a listener, advancing still works but there is no sub-progress to hand out.
    ProgressStepper silent(nullptr, 3);
    silent.advanceBy(1);
    EXPECT_FALSE(silent.subProgress(1));
}

TEST(ImageChannelSums, SumsEveryChannelOverAllTexels)
{
    // Two by two texels with three channels make 12 interleaved elements; channel 0 sums to 0 + 3
    // + 6 + 9 = 18.
    ov::Image<float> image(ov::ImageDimensions { 2, 2, 1, 3 });
    for (std::uint64_t i = 0; i < image.getElementCount(); ++i)
        image.getData()[i] = float(i);
    // Channel c holds c, c + 3, c + 6, c + 9.
    EXPECT_EQ(sumImageChannels(image), (std::vector<float> { 18.0f, 22.0f, 26.0f }));
    EXPECT_TRUE(sumImageChannels(ov::Image<float>()).empty());
}

} // namespace
} // namespace MIRAVEL::utils
