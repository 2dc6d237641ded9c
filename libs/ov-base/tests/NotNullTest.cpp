/*
 * Checks the rule that a not_null holds a pointer from construction on: an empty one is refused
 * with an exception, and moving copies instead of emptying the source. Square overrides a virtual
 * of Shape so that a converted pointer can be shown to reach the same object.
 */
#include <ov/base/NotNull.h>

#include <gtest/gtest.h>

#include <exception>
#include <memory>
#include <stdexcept>
#include <utility>

namespace {

struct Shape {
    virtual ~Shape() = default;
    virtual int corners() const { return 0; }
};
struct Square : Shape {
    int corners() const override { return 4; }
};

TEST(NotNull, MovingCopiesSoTheSourceStaysValid)
{
    auto square = ov::make_not_null_shared<Square>();
    ov::not_null<std::shared_ptr<Square>> moved(std::move(square));
    // A plain std::shared_ptr would be null after the move, and the next line would dereference
    // it.
    EXPECT_EQ(square.get(), moved.get());
    EXPECT_EQ(square->corners(), 4);

    auto other = ov::make_not_null_shared<Square>();
    other = std::move(moved);
    EXPECT_EQ(moved.get(), other.get());
}

TEST(NotNull, ConvertsToABaseAndToConst)
{
    const auto square = ov::make_not_null_shared<Square>();
    const ov::not_null<std::shared_ptr<const Shape>> shape = square;
    EXPECT_EQ(shape->corners(), 4);
    EXPECT_EQ(shape.get(), square.get());
}

TEST(NotNull, AnEmptyPointerIsRefused)
{
    EXPECT_THROW(
        ov::not_null<std::shared_ptr<Shape>>(std::shared_ptr<Shape>()), std::invalid_argument);
    // A default std::exception_ptr is null, so the rule covers pointer-like types without a get()
    // of their own.
    EXPECT_THROW(ov::not_null<std::exception_ptr>(std::exception_ptr()), std::invalid_argument);
}

TEST(NotNull, HoldsAnExceptionPointer)
{
    const ov::not_null<std::exception_ptr> error(
        std::make_exception_ptr(std::runtime_error("failed")));
    EXPECT_THROW(std::rethrow_exception(error.get()), std::runtime_error);
}

} // namespace
