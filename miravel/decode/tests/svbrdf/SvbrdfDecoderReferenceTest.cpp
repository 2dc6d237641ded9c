/*
 * Compares the decoders of the fixture file with values read from a reference text file, then
 * checks two properties of evaluation: threads sharing one decoder get identical bits, and
 * evaluating with a prepared parameter record allocates nothing. The allocation check rests on a
 * counter for the whole program, fed either by the address sanitizer's hooks or by the replaced
 * operator new. That counter covers all threads, so a stretch being measured must run while no
 * other thread allocates.
 */
#include "DecoderTestSupport.h"
#include "SvbrdfFixtureFile.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <new>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

// Counts every allocation of this test program, so a test can show that a
// stretch of code allocates nothing. Under the address sanitizer its
// allocation hooks count (it owns operator new there); otherwise operator
// new is replaced.
namespace {
// Constant-initialised, so it is ready before the dynamic initialisers of other globals make their
// first allocations.
std::atomic<long> g_allocations { 0 };
}

#if defined(__SANITIZE_ADDRESS__)
extern "C" int __sanitizer_install_malloc_and_free_hooks(
    void (*mallocHook)(const volatile void*, std::size_t), void (*freeHook)(const volatile void*));

namespace {
void countAllocation(const volatile void*, std::size_t)
{
    // Relaxed order is enough: the count orders no other memory between threads.
    g_allocations.fetch_add(1, std::memory_order_relaxed);
}
void ignoreFree(const volatile void*)
{
}
// The initialiser exists for its side effect. It installs the hooks during static initialisation,
// before main runs a test.
const int g_hooksInstalled = __sanitizer_install_malloc_and_free_hooks(countAllocation, ignoreFree);
} // namespace
#else
// The library's default operator new[] forwards here, so array allocations are counted too. Direct
// calls of malloc are not.
void* operator new(std::size_t size)
{
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    // malloc(0) may return null, which would look like exhausted memory, whereas operator new must
    // return a non-null pointer for size 0. At least one byte is therefore requested.
    if (void* p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept
{
    // Memory now comes from malloc, so both forms of delete have to hand it to free.
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept
{
    std::free(p);
}
#endif

using MIRAVEL::decode::CPUDecoderInterface;
using MIRAVEL::decode::test::evaluationLight;
using MIRAVEL::decode::test::evaluationView;

namespace {

// One line of the reference file after the material name: 2 + 3 + 3 + 3 = 11 numbers in this
// order.
struct ReferenceCase {
    float uv[2];
    float light[3];
    float view[3];
    float expected[3];
};

std::vector<ReferenceCase> referenceCases(const std::string& material)
{
    std::ifstream in(SVBRDF_REFERENCE);
    std::vector<ReferenceCase> cases;
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::string name;
        ReferenceCase c {};
        fields >> name >> c.uv[0] >> c.uv[1];
        for (float& x : c.light)
            fields >> x;
        for (float& x : c.view)
            fields >> x;
        for (float& x : c.expected)
            fields >> x;
        // A failed extraction leaves the stream in a failed state, so a line with too few numbers
        // or with other text is dropped. A file that cannot be opened gives an empty list, which
        // the count check of the agreement test catches.
        if (fields && name == material)
            cases.push_back(c);
    }
    return cases;
}

using SvbrdfDecoderFile = MIRAVEL::decode::test::SvbrdfFixtureFile;

TEST_F(SvbrdfDecoderFile, EvaluationAgreesWithAnIndependentEvaluation)
{
    for (const std::string material : { "plain", "coated" }) {
        const auto loaded = decoder(material);
        ASSERT_TRUE(loaded) << material;
        EXPECT_EQ(loaded->hasClearcoat(), material == "coated");
        EXPECT_FLOAT_EQ(loaded->getWidthMM(), 8.0f) << material;
        const auto cases = referenceCases(material);
        ASSERT_EQ(cases.size(), 16u * 50u) << material;
        int failures = 0;
        for (const ReferenceCase& c : cases) {
            float values[3] = { -1, -1, -1 };
            float alpha = -1.0f;
            loaded->evaluateBrdf(values, &alpha, c.light, c.view, c.uv, nullptr);
            EXPECT_EQ(alpha, 1.0f);
            for (int i = 0; i < 3; ++i) {
                // Relative tolerance with a small absolute floor: an expected 0.5 allows about
                // 5e-6, an expected 0 allows 1e-9.
                const float allowedDifference = 1e-5f * std::abs(c.expected[i]) + 1e-9f;
                // The counter rises just for values out of tolerance, because && stops early
                // otherwise. The first five are reported one by one; with 800 cases of three
                // channels the rest are merely counted, and the check after the loop shows the
                // total.
                if (std::abs(values[i] - c.expected[i]) > allowedDifference && ++failures <= 5)
                    ADD_FAILURE() << material << " at uv (" << c.uv[0] << ", " << c.uv[1]
                                  << ") channel " << i << ": " << values[i] << " against "
                                  << c.expected[i];
            }
        }
        EXPECT_EQ(failures, 0) << material;
    }
}

TEST_F(SvbrdfDecoderFile, EightThreadsGiveTheSingleThreadResultsBitForBit)
{
    const auto loaded = decoder("coated");
    ASSERT_TRUE(loaded);
    const auto cases = referenceCases("coated");
    // Reads the shared decoder and cases and writes to the vector it is given, so concurrent runs
    // share no output.
    const auto run = [&](std::vector<float>& out) {
        out.assign(cases.size() * 3, 0.0f);
        for (std::size_t i = 0; i < cases.size(); ++i)
            loaded->evaluateBrdf(
                out.data() + 3 * i, nullptr, cases[i].light, cases[i].view, cases[i].uv, nullptr);
    };
    std::vector<float> reference;
    run(reference);
    // Sized before the threads start and not resized afterwards, since each thread holds a
    // reference to one element.
    std::vector<std::vector<float>> results(8);
    std::vector<std::thread> threads;
    for (auto& result : results)
        threads.emplace_back([&run, &result] { run(result); });
    for (auto& thread : threads)
        thread.join();
    // memcmp compares the bits, so even 0.0 against -0.0 would count as a difference.
    for (const auto& result : results)
        EXPECT_EQ(
            std::memcmp(result.data(), reference.data(), reference.size() * sizeof(float)), 0);
}

TEST_F(SvbrdfDecoderFile, EvaluatingAPreparedRecordAllocatesNothing)
{
    const auto loaded = decoder("coated");
    ASSERT_TRUE(loaded);
    const std::uint64_t size = loaded->getParameterRecordSize();
    ASSERT_GT(size, 0u);
    // The record size is given in bytes, the buffer in floats.
    std::vector<float> record(size / sizeof(float));
    const float uv[2] = { 0.3f, 0.6f };
    // Filled once, before counting starts. The loop passes the same uv along with the finished
    // record.
    loaded->evaluateParameterRecord(uv, record.data());
    float values[3] = {};
    float sum = 0.0f;
    const long probeStart = g_allocations.load();
    // A deliberate allocation proves that the counter works, since a dead counter would also
    // report zero for the loop.
    auto probe = std::make_unique<std::vector<float>>(16);
    ASSERT_GT(g_allocations.load() - probeStart, 0) << "the counter sees allocations";
    // Read after the assertion above, so nothing allocated up to here is charged to the loop.
    const long before = g_allocations.load();
    for (int i = 0; i < 10000; ++i) {
        loaded->evaluateBrdf(values, nullptr, evaluationLight, evaluationView, uv, record.data());
        sum += values[0];
    }
    EXPECT_EQ(g_allocations.load() - before, 0);
    EXPECT_GT(sum, 0.0f);
}

} // namespace
