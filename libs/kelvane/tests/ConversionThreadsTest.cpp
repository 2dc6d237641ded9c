#include <kelvane/KelvaneC.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {

using Conversion = int (*)(const double*, double*);

/// A conversion of the C interface and the inputs it is given, each of
/// `width` values.
struct ConversionRun {
    Conversion convert;
    int width;
    std::vector<double> inputs;
};

std::vector<double> spread(int count, int width, double low, double high)
{
    std::vector<double> values(static_cast<size_t>(count * width));
    for (size_t i = 0; i < values.size(); ++i)
        values[i] = low + (high - low) * static_cast<double>((i * 7919) % 1000) / 999.0;
    return values;
}

std::vector<ConversionRun> conversionRuns()
{
    const int n = 300;
    return { { KVConvertsRGB2Lab, 3, spread(n, 3, 0.0, 255.0) },
        { KVConvertsRGB2LCh, 3, spread(n, 3, 0.0, 255.0) },
        { KVConvertLab2sRGB, 3, spread(n, 3, 0.0, 100.0) },
        { KVConvertsXYZ2Lab, 3, spread(n, 3, 0.0, 95.0) },
        { KVConvertsXYZ2RGB, 3, spread(n, 3, 0.0, 95.0) },
        { KVConvert36BandSpectral2LabD502, 36, spread(n, 36, 0.0, 1.0) } };
}

/// A 16 x 16 ARGB image of many colours, for the dominant-colour export,
/// which converts every sampled pixel with a chain of its own.
std::vector<unsigned char> testImage()
{
    std::vector<unsigned char> pixels(16 * 16 * 4);
    for (size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = static_cast<unsigned char>((i * 37) % 251);
    return pixels;
}

/// Every output of every run, then the dominant colours of the test image,
/// one after the other; a failed conversion leaves NaN.
std::vector<double> convertAll(const std::vector<ConversionRun>& runs)
{
    static const std::vector<unsigned char> image = testImage();
    std::vector<double> outputs(3 * 5, std::nan(""));
    int count = 0;
    KVImageExtractLab(image.data(), 16, 16, 5, outputs.data(), &count);
    for (const ConversionRun& run : runs) {
        for (size_t i = 0; i < run.inputs.size(); i += static_cast<size_t>(run.width)) {
            double out[3] = { std::nan(""), std::nan(""), std::nan("") };
            run.convert(&run.inputs[i], out);
            outputs.insert(outputs.end(), out, out + 3);
        }
    }
    return outputs;
}

// Each thread converts with buffers of its own: eight threads converting at
// once give exactly what one thread gives.
TEST(ConversionThreads, EightThreadsAgreeWithOne)
{
    const std::vector<ConversionRun> runs = conversionRuns();
    const std::vector<double> expected = convertAll(runs);
    const int threadCount = 8;
    const int rounds = 20;
    std::vector<int> mismatches(threadCount, 0);
    std::vector<std::thread> threads;
    for (int t = 0; t < threadCount; ++t) {
        threads.emplace_back([&, t] {
            for (int round = 0; round < rounds; ++round) {
                const std::vector<double> outputs = convertAll(runs);
                if (std::memcmp(outputs.data(), expected.data(), expected.size() * sizeof(double)))
                    ++mismatches[static_cast<size_t>(t)];
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    for (int t = 0; t < threadCount; ++t)
        EXPECT_EQ(mismatches[static_cast<size_t>(t)], 0) << "thread " << t;
}

// The reason of a failure belongs to the thread that failed.
TEST(ConversionThreads, LastErrorTextIsPerThread)
{
    double out[3] = {};
    ASSERT_EQ(KVConvertsXYZ2Lab(nullptr, out), 0);
    EXPECT_STREQ(KVGetLastErrorText(), "a colour pointer is null");
    std::string otherBefore;
    std::string otherAfter;
    std::thread other([&] {
        otherBefore = KVGetLastErrorText();
        const double nan[3] = { std::nan(""), 0.0, 0.0 };
        KVConvertLab2LCh(nan, out);
        otherAfter = KVGetLastErrorText();
    });
    other.join();
    EXPECT_EQ(otherBefore, "");
    EXPECT_EQ(otherAfter, "the input colour is not finite");
    EXPECT_STREQ(KVGetLastErrorText(), "a colour pointer is null");
}

} // namespace
