// Calls into each installed ov- library once, through its public headers (Kelvane
// through its C interface, from KelvaneCall.c), and derives from one of their
// polymorphic classes, so its exports, its run-time type information and its
// headers' dependencies are all needed.
#include <ov/base/StringConversion.h>
#include <ov/color/NamedColorimetry.h>
#include <ov/image/ImageDimensions.h>
#include <ov/imageio/ImageFormat.h>
#include <ov/measurement/StandardEnumerations.h>
#include <ov/options/BoolOption.h>
#include <ov/serialization/MemoryStreams.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

// The definition is compiled as C, so this declaration needs C linkage too; with C++ name mangling
// the linker would not find it.
extern "C" double consumerDeltaE(void);

namespace {

int failures = 0;

// Counts a failure and carries on, so one run reports every failed check; main turns the count
// into the exit status.
void check(bool ok, const char* what)
{
    if (!ok) {
        std::fprintf(stderr, "failed: %s\n", what);
        ++failures;
    }
}

class ConsumerOption final : public ov::options::BoolOption {
public:
    ConsumerOption()
        : BoolOption(true)
    {
    }
    ov::LocalizableString getName() const override { return ov::LocalizableString(L"Flag"); }
    ov::LocalizableString getGroup() const override { return ov::LocalizableString(L"Consumer"); }
    ov::options::OptionPtr clone() const override
    {
        // Copying *this carries the current value into the clone, which the isSameValue check in
        // main relies on.
        return ov::make_not_null_shared<ConsumerOption>(*this);
    }
};

} // namespace

int main()
{
    // Latin-1 byte E9 is U+00E9, which UTF-8 encodes as the two bytes C3 A9.
    check(ov::wstring_to_utf8(ov::latin1_to_wstring("caf\xe9")) == "caf\xc3\xa9", "ov-base text");

    std::vector<std::uint8_t> bytes;
    {
        // The inner scope destroys the archiver before bytes is read back.
        ov::serialization::Archiver out(nullptr, ov::serialization::appendingTo(bytes));
        out << std::wstring(L"text");
    }
    std::wstring readBack;
    ov::serialization::Unarchiver in(nullptr, ov::serialization::readingFrom(bytes));
    in >> readBack;
    check(readBack == L"text", "ov-serialization round trip");

    ov::ImageDimensions a { 1, 2, 3, 4 };
    ov::ImageDimensions b;
    // b starts default-constructed, so the check below proves that values moved both ways.
    a.swap(b);
    check(b == ov::ImageDimensions { 1, 2, 3, 4 } && a == ov::ImageDimensions {}, "ov-image");

    const ConsumerOption option;
    const ov::options::Option& base = option;
    // The downcast starts from the base reference, so it needs run-time type information at run
    // time.
    check(dynamic_cast<const ov::options::BoolOption*>(&base) != nullptr, "ov-options type check");
    check(option.isTrue() && base.isSameValue(*base.clone()), "ov-options value");

    check(ov::whitepoint::from_name("D65").has_value(), "ov-color named white point");
    // The upper-case extension also requires the lookup to ignore case.
    check(ov::getFormatFromExtension("a.EXR") == ov::ImageFormat::Exr, "ov-image-io format");

    const ov::measurement::StandardIllumination daylight(std::wstring(L"M1_Daylight"));
    check(daylight == ov::measurement::StandardIlluminationBase::M1_Daylight,
        "ov-measurement enumeration");

    // CIE 1976 difference of L*a*b* (50, 0, 0) and (53, 4, 0): a 3-4-5 triangle.
    check(std::fabs(consumerDeltaE() - 5.0) < 1e-12, "Kelvane C interface");

    if (failures == 0)
        std::puts("every installed ov- library found, linked and called");
    // Returns 1 rather than the count, because a POSIX exit status keeps eight bits and 256 would
    // read as 0.
    return failures == 0 ? 0 : 1;
}
