#include <lumf/resource/EnumNameTables.h>
#include <lumf/resource/RepresentationVersions.h>

#include <gtest/gtest.h>

#include <string>

namespace lumf::resource {
namespace {

const LumfVersion unsupportedVersion { 1, 100, 0 };

TEST(EnumNameTables, KnownNamesCountFromZeroAndOthersTakeTheUnknownValue)
{
    // Last known name of each table with its value, and the table's unknown
    // value (the number of known names).
    struct Case {
        const char* table;
        int (*valueOf)(const std::wstring&);
        std::wstring lastName;
        int lastValue;
        int unknownValue;
    };
    const Case cases[] = {
        { "diffuse model", [](const std::wstring& n) { return int(DiffuseModel(n)); }, L"Lambert",
            0, 1 },
        { "specular model",
            [](const std::wstring& n) { return int(EnumNameTable::valueOfSpecularModel(n)); },
            L"GGX", 6, 7 },
        { "BRDF variant", [](const std::wstring& n) { return int(BrdfVariant(n)); }, L"CpaBramm",
            10, 11 },
        { "Fresnel variant",
            [](const std::wstring& n) { return int(EnumNameTable::valueOfFresnelVariant(n)); },
            L"Schlick1994ColoredNoSeparateF0", 4, 5 },
        { "transmission model", [](const std::wstring& n) { return int(TransmissionModel(n)); },
            L"GGX", 2, 3 },
        { "transmission variant", [](const std::wstring& n) { return int(TransmissionVariant(n)); },
            L"DSPBR2020x", 1, 2 },
        { "sheen model", [](const std::wstring& n) { return int(SheenModel(n)); }, L"Charlie", 0,
            1 },
        { "sheen variant", [](const std::wstring& n) { return int(SheenVariant(n)); },
            L"Estevez2017", 0, 1 },
        { "phase function", [](const std::wstring& n) { return int(PhaseFunction(n)); },
            L"HenyeyGreenstein", 0, 1 },
        { "tabulated type", [](const std::wstring& n) { return int(TabulatedBrdfType(n)); },
            L"ThetaFI", 1, 2 },
        { "representation class", [](const std::wstring& n) { return int(RepresentationClass(n)); },
            L"TransmissiveLayered", 8, 9 },
        { "anisotropy variant", [](const std::wstring& n) { return int(AnisotropyVariant(n)); },
            L"Covariance", 0, 1 },
        { "energy preservation",
            [](const std::wstring& n) { return int(EnergyPreservationVariant(n)); },
            L"TabulatedAlbedos", 2, 3 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.table);
        EXPECT_EQ(c.valueOf(c.lastName), c.lastValue);
        EXPECT_EQ(c.valueOf(L"NoSuchName"), c.unknownValue);
    }
}

} // namespace
} // namespace lumf::resource
