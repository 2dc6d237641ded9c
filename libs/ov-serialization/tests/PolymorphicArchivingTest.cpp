/*
 * Checks how objects behind base class pointers are written and read back through strategies that
 * number their registered classes. A pointer is stored as a flag byte, a 64-bit index and, for an
 * object, its record: version, content and content size. Index 0 stands for null, and the largest
 * 64-bit value marks the form for unregistered classes, where a declared size follows. The fixture
 * writes and reads with one combined strategy, so the expected bytes depend on the order in which
 * makeStrategy lists its parts. Later tests cover a strategy that returns the wrong class, and
 * additions made while nested queries run.
 */
#include "StreamTestSupport.h"

#include <ov/serialization/CombinedArchiving.h>
#include <ov/serialization/NotNullPointers.h>
#include <ov/serialization/PolymorphicArchiving.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

/// A small class family that stands for the archived classes: two shape
/// classes registered under `Shape`, a frame that holds a shape (so records
/// nest queries of the strategy), and classes that no strategy registers.
namespace shapes {

using ov::serialization::Archiver;
using ov::serialization::Unarchiver;
using ov::serialization::UnarchivingKey;

// Abstract, so a reader cannot create it from the declared type alone; one of the tests below
// relies on that.
struct Shape {
    virtual ~Shape() = default;
    virtual int corners() const = 0;
};

// The default radius of -1 differs from the stored radii, so a value that was never read would
// show.
struct Circle final : Shape {
    Circle() = default;
    explicit Circle(double r)
        : radius(r)
    {
    }
    explicit Circle(const UnarchivingKey&) { }
    int corners() const override { return 0; }
    double radius = -1.0;
};

// Inherits enable_shared_from_this so that a test can check that a shared pointer made by reading
// also sets up the object's link to its owner.
struct Square : Shape, std::enable_shared_from_this<Square> {
    Square() = default;
    explicit Square(const UnarchivingKey&) { }
    int corners() const override { return 4; }
    // Written as the 32-bit pattern 0xFFFFFFFF when left at -1, which the expected bytes below
    // use.
    std::int32_t side = -1;
};

/// Registered under Square only, not under Shape.
struct TiltedSquare final : Square {
    // Adds no operators of its own: writing and reading go through those of Square and so cover
    // just the side.
    TiltedSquare() = default;
    explicit TiltedSquare(const UnarchivingKey& key)
        : Square(key)
    {
    }
};

/// Another family, to read a shape into.
struct Colour {
    // The virtual destructor makes the class polymorphic, which typeid and dynamic_cast need to
    // see the real class.
    virtual ~Colour() = default;
};
struct Red final : Colour {
    explicit Red(const UnarchivingKey&) { }
    Red() = default;
};

/// Unregistered, written in the declared-type form.
struct Label {
    virtual ~Label() = default;
    std::wstring text;
    friend bool operator==(const Label&, const Label&) = default;
};

// The stream operators must be in namespace shapes, where argument-dependent lookup finds them
// from the library's templates. writeRecord puts the version first, runs the callback and ends
// with the number of bytes the callback wrote.
Archiver& operator<<(Archiver& out, const Circle& circle)
{
    return out.writeRecord(1, [&] { out << circle.radius; });
}
Unarchiver& operator>>(Unarchiver& in, Circle& circle)
{
    return in.readRecord(1, [&](std::int32_t) { in >> circle.radius; });
}
Archiver& operator<<(Archiver& out, const Square& square)
{
    return out.writeRecord(1, [&] { out << square.side; });
}
Unarchiver& operator>>(Unarchiver& in, Square& square)
{
    return in.readRecord(1, [&](std::int32_t) { in >> square.side; });
}
// Nothing is stored between version and byte count, so the count is 0.
Archiver& operator<<(Archiver& out, const Red&)
{
    return out.writeRecord(1, [] {});
}
Unarchiver& operator>>(Unarchiver& in, Red&)
{
    return in.readRecord(1, [](std::int32_t) {});
}
Archiver& operator<<(Archiver& out, const Label& label)
{
    return out.writeRecord(1, [&] { out << label.text; });
}
Unarchiver& operator>>(Unarchiver& in, Label& label)
{
    return in.readRecord(1, [&](std::int32_t) { in >> label.text; });
}

} // namespace shapes

// This number is part of the stored form and is compared on reading. It is fixed here instead of
// taken from sizeof, so the expected bytes do not depend on how the platform lays out
// std::wstring.
template <> struct ov::serialization::DeclaredTypeSize<shapes::Label> {
    static constexpr std::uint64_t value = 40;
};
// Shape gets a size so that its refusal further down comes from being abstract. Colour has no
// specialization, which is a case of its own.
template <> struct ov::serialization::DeclaredTypeSize<shapes::Shape> {
    static constexpr std::uint64_t value = 8;
};

namespace {

using namespace ov::serialization;
using namespace ov::serialization::testing;
using namespace shapes;

using ShapeArchiving = PolymorphicArchiving<Shape, std::tuple<Circle, Square>>;
using ColourArchiving = PolymorphicArchiving<Colour, std::tuple<Red>>;
using SquareArchiving = PolymorphicArchiving<Square, std::tuple<TiltedSquare>>;

/// Colours take index 1, shapes 2 and 3, tilted squares 4.
std::shared_ptr<const ArchivingStrategy> makeStrategy()
{
    // The order fixes the indices, which start at 1 because 0 means null: Red is 1, Circle 2,
    // Square 3 and TiltedSquare 4. Reordering these arguments breaks the byte comparisons below.
    return std::make_shared<CombinedArchiving>(std::make_shared<ColourArchiving>(),
        std::make_shared<ShapeArchiving>(), std::make_shared<SquareArchiving>());
}

class PolymorphicArchivingTest : public ::testing::Test {
protected:
    template <typename Write> Bytes write(Write&& writeTo)
    {
        Bytes data;
        Archiver out(strategy, appendingTo(data));
        writeTo(out);
        return data;
    }

    Unarchiver reader(const Bytes& data)
    {
        // The limit equals the data size, so a remaining limit of 0 shows that the whole input was
        // consumed.
        return Unarchiver(strategy, readingFrom(data), static_cast<std::int64_t>(data.size()));
    }
    // The reader only refers to the bytes: they must outlive it.
    Unarchiver reader(const Bytes&& data) = delete;

    std::shared_ptr<const ArchivingStrategy> strategy = makeStrategy();
};

Bytes circleRecord(double radius)
{
    // The closing 8 is the size of the one double between the version and the count.
    return concat({ u32(1), f64(radius), u32(8) });
}

TEST_F(PolymorphicArchivingTest, ObjectsAreTheirGlobalIndexThenTheirRecord)
{
    const std::shared_ptr<const Shape> circle = std::make_shared<Circle>(2.5);
    EXPECT_EQ(write([&](Archiver& out) { out << circle; }),
        concat({ bytes({ 0 }), u64(2), circleRecord(2.5) }));

    // Declared as the class itself, the object gets the same index.
    const auto square = std::make_shared<Square>();
    square->side = 3;
    // After the index come version 1, side 3 and the byte count 4 for the one 32-bit member.
    EXPECT_EQ(write([&](Archiver& out) { out << square; }),
        concat({ bytes({ 0 }), u64(3), u32(1), u32(3), u32(4) }));
}

TEST_F(PolymorphicArchivingTest, ObjectsReadBackAsTheirClass)
{
    const Bytes data = write([](Archiver& out) {
        // Shared and unique pointers have the same stored form, so the two objects are read back
        // in one pass, each into its own kind of pointer.
        out << std::shared_ptr<const Shape>(std::make_shared<Circle>(2.5));
        out << std::unique_ptr<Shape>(std::make_unique<Square>());
    });
    Unarchiver in = reader(data);
    std::shared_ptr<const Shape> circle;
    std::unique_ptr<Shape> square;
    in >> circle >> square;
    // The dynamic_cast has to succeed before the static_cast below may be used; ASSERT ends the
    // test otherwise.
    ASSERT_NE(dynamic_cast<const Circle*>(circle.get()), nullptr);
    EXPECT_EQ(static_cast<const Circle&>(*circle).radius, 2.5);
    ASSERT_NE(dynamic_cast<Square*>(square.get()), nullptr);
    EXPECT_EQ(in.getByteLimit(), 0);
}

TEST_F(PolymorphicArchivingTest, SharedResultKnowsItsOwner)
{
    const Bytes data = write([](Archiver& out) { out << std::make_shared<Square>(); });
    Unarchiver in = reader(data);
    std::shared_ptr<Shape> read;
    in >> read;
    auto& square = dynamic_cast<Square&>(*read);
    // shared_from_this throws std::bad_weak_ptr unless a shared_ptr that knows the class Square
    // took ownership of the object.
    EXPECT_EQ(square.shared_from_this(), std::dynamic_pointer_cast<Square>(read));
}

TEST_F(PolymorphicArchivingTest, OnlyExactClassesFitTheirBase)
{
    // The real class decides. TiltedSquare is not in the list under Shape, and its registered base
    // Square is not taken in its place.
    const std::shared_ptr<const Shape> tilted = std::make_shared<TiltedSquare>();
    expectThrowWithMessage<unknown_type>([&] { write([&](Archiver& out) { out << tilted; }); },
        "'shapes::TiltedSquare' cannot be serialized.");

    // Declared as Square, the square part of it is written.
    const std::shared_ptr<const Square> asSquare = std::make_shared<TiltedSquare>();
    // The index is 3 for Square, not 4 for TiltedSquare, and 0xFFFFFFFF is the side left at -1.
    EXPECT_EQ(write([&](Archiver& out) { out << asSquare; }),
        concat({ bytes({ 0 }), u64(3), u32(1), u32(0xFFFFFFFF), u32(4) }));
}

TEST_F(PolymorphicArchivingTest, ReadingRefusesIndicesTheStrategyDoesNotKnow)
{
    // 5 is one past the last registered index, and the last value is one below the marker of the
    // declared-type form, so both edges of the unknown range are covered.
    for (const std::uint64_t index : { 5ull, 38ull, 0xFFFFFFFFFFFFFFFEull }) {
        SCOPED_TRACE(index);
        const Bytes data = concat({ bytes({ 0 }), u64(index), circleRecord(1.0) });
        Unarchiver in = reader(data);
        const auto before = std::make_shared<Circle>(7.0);
        std::shared_ptr<Shape> target = before;
        expectArchiveError<unknown_type>(
            [&] { in >> target; }, "'shapes::Shape' cannot be deserialized.");
        // An unknown index leaves the target as it was, unlike the declared-type form, which
        // empties it first.
        EXPECT_EQ(target, before);
    }
}

TEST_F(PolymorphicArchivingTest, ObjectOfAnotherFamilyIsReadThenRefused)
{
    // Index 2 is Circle, which the strategy can read, so the failure comes from the family of the
    // target.
    const Bytes data = concat({ bytes({ 0 }), u64(2), circleRecord(1.0) });
    Unarchiver in = reader(data);
    std::shared_ptr<const Colour> target;
    expectArchiveError<wrong_type>(
        [&] { in >> target; }, "Type mismatch: expected 'shapes::Colour', got 'shapes::Circle'.");
    EXPECT_EQ(in.getByteLimit(), 0) << "the whole record is read first";
    EXPECT_EQ(target, nullptr);
}

TEST_F(PolymorphicArchivingTest, IndexZeroIsANullObject)
{
    // A null object ends after its index; no record follows.
    const Bytes data = concat({ bytes({ 0 }), u64(0) });
    Unarchiver in = reader(data);
    std::shared_ptr<Shape> target = std::make_shared<Circle>();
    in >> target;
    EXPECT_EQ(target, nullptr);

    // The first reader has used up its input, so the second check starts over on the same bytes.
    Unarchiver again = reader(data);
    ov::not_null<std::shared_ptr<const Shape>> notNull(std::make_shared<Circle>());
    expectArchiveError<std::invalid_argument>(
        [&] { again >> notNull; }, "Stream contained nullptr for not_null pointer type");
}

TEST_F(PolymorphicArchivingTest, UnregisteredClassesUseTheDeclaredTypeForm)
{
    const auto label = std::make_shared<Label>();
    label->text = L"A";
    const Bytes data = write([&](Archiver& out) { out << label; });
    // The text takes 8 bytes for its unit count and 2 for the single UTF-16 unit, hence the byte
    // count of 10.
    const Bytes record = concat({ u32(1), u64(1), bytes({ 'A', 0 }), u32(10) });
    // The marker stands where the index would be, followed by the declared size of 40 and then an
    // ordinary record.
    EXPECT_EQ(data, concat({ bytes({ 0 }), u64(0xFFFFFFFFFFFFFFFF), u64(40), record }));

    Unarchiver in = reader(data);
    std::unique_ptr<const Label> read;
    in >> read;
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(*read, *label);
}

TEST_F(PolymorphicArchivingTest, DeclaredTypeFormMustFitTheDeclaredType)
{
    struct Case {
        const char* what;
        std::uint64_t size;
        std::function<void(Unarchiver&)> read;
    };
    // Each row stores the marker and a size but no record, so the read has to fail before any
    // content is needed.
    const Case cases[] = {
        { "another size", 41,
            [](Unarchiver& in) {
                auto target = std::make_shared<Label>();
                expectArchiveError<unknown_type>([&] { in >> target; });
                EXPECT_EQ(target, nullptr) << "the target is emptied first";
            } },
        { "an abstract declared type", 8,
            [](Unarchiver& in) {
                // The size 8 matches the one given for Shape, which leaves the abstract class as
                // the reason for the refusal.
                std::shared_ptr<Shape> target = std::make_shared<Circle>();
                expectArchiveError<unknown_type>(
                    [&] { in >> target; }, "'shapes::Shape' cannot be deserialized.");
                EXPECT_EQ(target, nullptr);
            } },
        { "a declared type without a size", 8,
            [](Unarchiver& in) {
                std::shared_ptr<Colour> target;
                expectArchiveError<unknown_type>(
                    [&] { in >> target; }, "'shapes::Colour' cannot be deserialized.");
            } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Bytes data = concat({ bytes({ 0 }), u64(0xFFFFFFFFFFFFFFFF), u64(c.size) });
        Unarchiver in = reader(data);
        c.read(in);
        EXPECT_EQ(in.getByteLimit(), 0) << "the size word is read";
    }
}

TEST_F(PolymorphicArchivingTest, MembersHeldByValueMustBeExactlyTheirType)
{
    // A local class derived from Label: writing it as a Label would drop whatever the derived
    // class adds, so the real class has to match exactly.
    struct DerivedLabel : Label { };
    expectArchiveError<wrong_type>(
        [&] { write([](Archiver& out) { out.writeHeldByValue<Label>(DerivedLabel()); }); },
        "'" + ov::typeName<DerivedLabel>() + "' cannot be serialized as a 'shapes::Label'.");

    // A tilted square stored where a plain square is held.
    const Bytes data = concat({ u64(4), u32(1), u32(9), u32(4) });
    Unarchiver in = reader(data);
    Square square;
    expectArchiveError<wrong_type>([&] { in.readHeldByValue<Square>(square); },
        "Attempt to deserialize 'shapes::TiltedSquare' into 'shapes::Square'.");
    // The refusal comes before the square is changed, so the stored side of 9 has not reached it.
    EXPECT_EQ(square.side, -1);

    // The same record under index 3, the one of Square itself, is accepted.
    const Bytes plainData = concat({ u64(3), u32(1), u32(9), u32(4) });
    Unarchiver plain = reader(plainData);
    plain.readHeldByValue<Square>(square);
    EXPECT_EQ(square.side, 9);
}

/// Reads into the requested type whatever class it likes, as a faulty
/// strategy might.
struct MislabellingStrategy final : ArchivingStrategy {
    bool tryArchive(Archiver&, const ArchivingRequest&, std::size_t) const override
    {
        return false;
    }
    bool tryUnarchive(Unarchiver&, UnarchivingRequest& request, std::size_t) const override
    {
        // Returns a Red whatever was requested and claims success, so the check has to happen
        // where the result is taken out.
        request.setResult<Red>(std::make_unique<Red>());
        return true;
    }
    // With a count of 1, index 1 from the test data is in range and reaches tryUnarchive.
    std::size_t getTypeCount() const override { return 1; }
};

TEST_F(PolymorphicArchivingTest, ResultMustHoldTheRequestedType)
{
    const Bytes data = concat({ bytes({ 0 }), u64(1) });
    Unarchiver in(std::make_shared<MislabellingStrategy>(), readingFrom(data));
    std::shared_ptr<Shape> target;
    expectArchiveError<wrong_type>([&] { in >> target; },
        "Type mismatch: requesting type 'shapes::Shape', while holding 'shapes::Red'.");
}

TEST(CombinedArchivingTest, CountsAndNumbersItsStrategiesInOrder)
{
    EXPECT_EQ(CombinedArchiving().getTypeCount(), 0u);
    EXPECT_EQ(makeStrategy()->getTypeCount(), 4u);

    auto combined = std::make_shared<CombinedArchiving>();
    Bytes data;
    Archiver out(combined, appendingTo(data));
    // The strategy has no parts yet, so the write fails although Red can be archived in principle.
    EXPECT_THROW(out << std::make_shared<Red>(), unknown_type) << "an empty list fits no class";

    combined->addStrategy(nullptr);
    // Neither null nor the list itself is added, as the count of 0 shows. A list holding a
    // shared_ptr to itself would never be freed.
    combined->addStrategy(combined);
    EXPECT_EQ(combined->getTypeCount(), 0u);

    // Shapes are added first this time: Circle is 1, Square 2 and Red 3, against 1 for Red in
    // makeStrategy.
    combined->addStrategy(std::make_shared<ShapeArchiving>());
    combined->addStrategy(std::make_shared<ColourArchiving>());
    EXPECT_EQ(combined->getTypeCount(), 3u);
    // Drops whatever the failed write above may have left, since the archiver keeps appending to
    // the same bytes.
    data.clear();
    out << std::make_shared<Red>();
    // Skips the flag byte and compares the 8 bytes of the index.
    EXPECT_EQ(Bytes(data.begin() + 1, data.begin() + 9), u64(3));
}

/// A shape that holds another, so writing one queries the strategy again
/// while the outer query runs.
struct Frame final : Shape {
    Frame() = default;
    explicit Frame(const UnarchivingKey&) { }
    int corners() const override { return 0; }
    std::shared_ptr<const Shape> inner;
};

Archiver& operator<<(Archiver& out, const Frame& frame)
{
    // Writing the inner pointer happens inside the record callback, so the strategy is entered
    // again before the outer call has returned.
    return out.writeRecord(1, [&] { out << frame.inner; });
}
Unarchiver& operator>>(Unarchiver& in, Frame& frame)
{
    return in.readRecord(1, [&](std::int32_t) { in >> frame.inner; });
}

TEST(CombinedArchivingTest, NestedQueriesRunWhileStrategiesAreAdded)
{
    // Frame takes index 1 and Circle 2; colours added later start at 3.
    auto combined = std::make_shared<CombinedArchiving>(
        std::make_shared<PolymorphicArchiving<Shape, std::tuple<Frame, Circle>>>());
    // Two frames around a circle make three queries deep nesting for one write, and the same for
    // the read.
    auto innerFrame = std::make_shared<Frame>();
    innerFrame->inner = std::make_shared<Circle>(1.5);
    auto outerFrame = std::make_shared<Frame>();
    outerFrame->inner = innerFrame;
    const std::shared_ptr<const Shape> outer = outerFrame;

    // Additions go after the shapes, so their indices stay put.
    std::atomic<bool> adding = true;
    // Adds from a second thread while the loop below writes and reads through the same list, so a
    // lock that cannot be entered again by a nested query would show up as a hang.
    std::thread adder([&] {
        for (int i = 0; i < 500; ++i)
            combined->addStrategy(std::make_shared<ColourArchiving>());
        adding = false;
    });
    // Runs at least 50 rounds and goes on until the adder has finished, so reads overlap the
    // additions however the threads are scheduled.
    for (int i = 0; i < 50 || adding; ++i) {
        Bytes data;
        Archiver out(combined, appendingTo(data));
        out << outer;
        Unarchiver in(combined, readingFrom(data));
        std::shared_ptr<const Shape> read;
        in >> read;
        // Casting to a reference throws std::bad_cast if a level came back as another class, so a
        // wrong index cannot pass unnoticed.
        const auto& readInner
            = dynamic_cast<const Frame&>(*dynamic_cast<const Frame&>(*read).inner);
        ASSERT_EQ(dynamic_cast<const Circle&>(*readInner.inner).radius, 1.5);
    }
    // The thread uses combined and adding by reference, so it must have ended before they go out
    // of scope.
    adder.join();
}

} // namespace
