/*
 * Pins down how engine errors carry their data: a numeric kind, a message template and the
 * arguments for its placeholders, kept apart so that the text is not filled in by the exception
 * itself. It also checks that the errors can be caught through their standard and numerics base
 * classes without losing the kind.
 */
#include <miravel/multiflux/layersolver/EngineException.h>
#include <miravel/multiflux/layersolver/MfMatrix.h>

#include <gtest/gtest.h>

#include <memory>
#include <type_traits>

namespace MIRAVEL::multiflux::layersolver::test {
namespace {

TEST(EngineException, CarriesKindMessageAndArgumentsSeparately)
{
    const EngineException e(2, "Number of columns must be equal %1 - Linspace", "19");
    EXPECT_STREQ("Number of columns must be equal %1 - Linspace", e.what());
    EXPECT_EQ(2, e.GetKind());
    EXPECT_EQ(std::vector<std::string> { "19" }, e.GetArguments());

    // The original is destroyed before the copy is read, so the copy must own its message and
    // arguments.
    auto original = std::make_unique<EngineException>(2, "%1 and %2", "a", "b");
    const EngineException copy = *original;
    original.reset();
    EXPECT_EQ((std::vector<std::string> { "a", "b" }), copy.GetArguments());
    EXPECT_STREQ("%1 and %2", copy.what());

    // This handler matches only while std::exception is an unambiguous base of the thrown type.
    try {
        throw EngineException(1, "Eigensolver: Error 1");
    } catch (const std::exception& caught) {
        EXPECT_STREQ("Eigensolver: Error 1", caught.what());
    }
}

// One catch takes every refusal of the numerics, while the documented standard type stays
// the first base.
TEST(EngineException, BelongsToTheNumericsErrorFamily)
{
    static_assert(std::is_base_of_v<std::runtime_error, EngineException>);
    try {
        MfMatrix(3, 2).Eigensolver();
        FAIL() << "a 3 x 2 matrix has no eigen-decomposition";
    } catch (const numerics::NumericsError& error) {
        EXPECT_STREQ("Eigensolver: Matrix not square", error.what());
        // The cast back succeeds because the handler takes a reference; catching by value would
        // slice off the kind.
        const auto* engineError = dynamic_cast<const EngineException*>(&error);
        ASSERT_NE(engineError, nullptr);
        EXPECT_EQ(engineError->GetKind(), SizeOrSetupKind);
    }
}

} // namespace
} // namespace MIRAVEL::multiflux::layersolver::test
