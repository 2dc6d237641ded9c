/*
 * Makes the library throw in several ways and checks that each exception belongs to one family and
 * is also of a standard type. A table pairs an operation with the expected text and a type test,
 * and a single loop runs the table. The handler for the family comes first, since these exceptions
 * are standard ones too and the general handler would otherwise take them.
 */
#include <kelvane/Core/Common/Assorted/DataCollection.h>
#include <kelvane/Core/Common/Assorted/Error.h>
#include <kelvane/Core/Common/ColorTransform/ColorSpaceStruct.h>
#include <kelvane/Core/Common/ColorTransform/DensityColorSpaces.h>
#include <kelvane/Core/Common/ColorTransform/DescriptorPresets.h>
#include <kelvane/Core/Common/LUT/ToneMap.h>

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <typeinfo>

namespace kelvane {
namespace {

/// One way to make the library throw: the text `what()` starts with, and
/// whether the exception is also of the documented standard type.
struct Throwing {
    const char* name;
    std::function<void()> operation;
    std::string text;
    std::function<bool(const std::exception&)> isDocumentedType;
};

// The pointer form of dynamic_cast gives null on a mismatch instead of throwing, so this can serve
// as a plain yes or no test in the table.
template <class Std> bool is(const std::exception& e)
{
    return dynamic_cast<const Std*>(&e) != nullptr;
}

// Every exception the library throws itself is a kelvane::Error and keeps
// its documented standard type and text.
TEST(ErrorFamily, EveryThrowIsAKelvaneError)
{
    const Throwing cases[] = {
        { "failed check",
            [] {
                // Built without values, the collection has room for 2 items but holds none.
                const cDataCollection collection(2, 3, nullptr);
                collection.getItem(5);
            },
            "(itemNum < mNumItems) && (itemNum >=0)", is<std::logic_error> },
        { "tone-map settings", [] { cToneMapHSV(-1.0, 2.0, 1.0); }, "Invalid tone-map settings",
            is<std::invalid_argument> },
        { "missing density table",
            [] {
                ColorSpaceStruct spectral;
                initSpectralD50Descriptor380(spectral);
                ColorSpaceStruct destination;
                destination.setType(99);
                cColorspaceDensityISO(destination, spectral);
            },
            "ISO 5-3 ", is<std::runtime_error> },
    };
    for (const Throwing& c : cases) {
        try {
            c.operation();
            ADD_FAILURE() << c.name << ": nothing thrown";
        } catch (const Error& error) {
            // A reverse search limited to position 0 can match only at the start, so this tests
            // for a prefix.
            EXPECT_EQ(std::string(error.what()).rfind(c.text, 0), 0u)
                << c.name << ": " << error.what();
            // Looks for the standard exception within the same object, starting from the family
            // type. If there is none, the assertion leaves the test and the remaining cases do not
            // run.
            const auto* standard = dynamic_cast<const std::exception*>(&error);
            ASSERT_NE(standard, nullptr) << c.name;
            EXPECT_TRUE(c.isDocumentedType(*standard)) << c.name;
            // Both views of the object must give the same text, whichever type a caller catches.
            EXPECT_STREQ(standard->what(), error.what()) << c.name;
        } catch (const std::exception& other) {
            ADD_FAILURE() << c.name << ": outside the family: " << other.what();
        }
    }
}

} // namespace
} // namespace kelvane
