// Reads every measurement of synthetic colour exchange files of 10,000
// entries (version 2: quality-control pairs; version 3: objects naming a
// handful of colour specifications) and compares the time with a plain DOM
// parse of the same files, which is the floor any reader pays. Prints the
// ratios; the target is at most 3.

#include "BenchTiming.h"

#include <miravel/tinctra/TinctraReadAdaptor.h>
#include <miravel/utils/Xml.h>

#include <ov/measurement/AnyMeasurement.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace {

// version2 writes its entries in groups of four, so this has to stay a multiple of 4: 10,000 / 4
// gives 2,500 groups and again 10,000 entries, while 10,002 would still give only 10,000.
constexpr int entryCount = 10000;
// With the 10 nm step from 400 used in both formats, 31 points end at 700. Version 3 states only
// the start and the increment, so the number of values alone fixes where its range ends.
constexpr int pointCount = 31;

std::string spectrumPoints()
{
    std::ostringstream text;
    for (int i = 0; i < pointCount; ++i)
        text << "<ReflectancePoint Wavelength=\"" << 400 + 10 * i << "\">" << 0.01 * (i + 1)
             << "</ReflectancePoint>";
    return text.str();
}

// The role serves both as the element's tag and as the first word of the colour name, and it goes
// in unescaped, so it must be a valid XML element name. The index keeps the names apart, as in
// "Measurement 5".
std::string colorAndDevice(const char* role, int index, const std::string& points)
{
    std::ostringstream text;
    text << "<" << role << "><Color><ColorName>" << role << " " << index
         << "</ColorName><ChangeHistory>2020-01-02T03:04:05Z</ChangeHistory><ColorSpaceSpectral>"
         << "<ColorSpaceSpecificationSpectrumSpectral><GeometryChoice><Angle>45</Angle>"
         << "</GeometryChoice><Spectrum>Reflectance</Spectrum></"
            "ColorSpaceSpecificationSpectrumSpectral>"
         << points << "</ColorSpaceSpectral></Color><Device><Model>Bench</Model><DeviceSettings>"
         << "<Aperture>8</Aperture></DeviceSettings></Device></" << role << ">";
    return text.str();
}

std::string version2()
{
    // Every entry carries the same spectrum, so its text is built once and copied into each.
    const std::string points = spectrumPoints();
    std::string text = "<Tinctra Version=\"2\"><ColorQualityControl>";
    // Each group takes four consecutive numbers: group 1 holds Measurement 4, 5 and 6 and Standard
    // 7.
    for (int pair = 0; pair < entryCount / 4; ++pair) {
        text += "<StandardAndMeasurement>";
        for (int m = 0; m < 3; ++m)
            text += colorAndDevice("Measurement", pair * 4 + m, points);
        text += colorAndDevice("Standard", pair * 4 + 3, points);
        text += "</StandardAndMeasurement>";
    }
    return text + "</ColorQualityControl></Tinctra>";
}

std::string version3()
{
    std::ostringstream values;
    for (int i = 0; i < pointCount; ++i)
        values << 0.01 * (i + 1) << ' ';
    // Objects take the specifications in turn, so objects 0, 8 and 16 all name cs0 and each
    // specification serves 1,250 objects.
    constexpr int specificationCount = 8;
    std::ostringstream text;
    text << "<Tinctra Version=\"3\"><Resources><ObjectCollection>";
    // The objects come before the specifications they name, so a reader going front to back meets
    // every reference ahead of its target.
    for (int i = 0; i < entryCount; ++i)
        text << "<Object Id=\"o" << i << "\" Name=\"Object " << i
             << "\"><CreationDate>2020-01-02T03:04:05Z</CreationDate><ColorValues>"
             << "<ReflectanceSpectrum ColorSpecification=\"cs" << i % specificationCount << "\">"
             << values.str() << "</ReflectanceSpectrum><ColorCIELab ColorSpecification=\"cs"
             << i % specificationCount << "\"/></ColorValues></Object>";
    text << "</ObjectCollection><ColorSpecificationCollection>";
    // The apertures run from 4 to 11, which makes each specification different although only two
    // model names alternate among them.
    for (int s = 0; s < specificationCount; ++s)
        text << "<ColorSpecification Id=\"cs" << s << "\"><MeasurementSpec>"
             << "<WavelengthRange StartWL=\"400\" Increment=\"10\"/><Device><Manufacturer>M"
             << "</Manufacturer><Model>Bench " << s % 2 << "</Model><SerialNumber>1</SerialNumber>"
             << "</Device><GeometryChoice><SphereGeometry>SpecularExcluded</SphereGeometry>"
             << "</GeometryChoice><Aperture>" << 4 + s << "</Aperture></MeasurementSpec>"
             << "</ColorSpecification>";
    text << "</ColorSpecificationCollection></Resources></Tinctra>";
    return text.str();
}

// Opens the file anew on each call, so a timed run covers opening as well as reading every
// measurement. The sum makes use of each result and gives a count to print.
std::size_t readAll(const std::filesystem::path& path)
{
    const auto adaptor = MIRAVEL::tinctra::openTinctraFile(path.wstring());
    // Ending the program here keeps a file that was not opened from being reported as a very quick
    // read.
    if (!adaptor)
        std::abort();
    std::size_t samples = 0;
    for (std::size_t i = 0; i < adaptor->measurementCount(); ++i)
        samples += adaptor->readMeasurement(i)->getNumSamples();
    return samples;
}

void domParse(const std::filesystem::path& path)
{
    // Read as the reader reads its files: one block of the file's size.
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    // The stream was opened at its end, so tellg gives the file's size. The seek back to 0 has to
    // come before the read, which would otherwise find nothing left.
    std::string bytes(static_cast<std::size_t>(in.tellg()), '\0');
    in.seekg(0);
    in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!MIRAVEL::xmlParseBuffer(bytes.data(), bytes.size(), nullptr))
        std::abort();
}

// Each reading run overwrites the sample count, so the printed number belongs to one pass over the
// file and not to the sum of three.
void compare(const char* label, const std::filesystem::path& path)
{
    std::size_t samples = 0;
    const auto [reading, parsing] = ov::bench::bestOfAlternating(
        3, [&] { samples = readAll(path); }, [&] { domParse(path); });
    std::printf("%s: %zu samples, read %.3f s, DOM parse %.3f s, ratio %.2f (target <= 3)\n", label,
        samples, reading, parsing, reading / parsing);
}

} // namespace

int main()
{
    std::string folderName
        = (std::filesystem::temp_directory_path() / "tinctra-bench-XXXXXX").string();
    // mkdtemp replaces the six X characters in place, so it needs a writable string and the
    // template must end in them. The folder's real name can be read from folderName only after
    // this call.
    if (!mkdtemp(folderName.data()))
        return 1;
    const std::filesystem::path folder(folderName);
    const auto write = [&folder](const char* name, const std::string& content) {
        const auto path = folder / name;
        // The stream is a temporary that is destroyed at the end of this statement. That flushes
        // and closes the file before its path is returned, so the readers find it complete.
        std::ofstream(path, std::ios::binary) << content;
        return path;
    };
    // Arguments are evaluated before the call, so generating and writing the file stay outside the
    // timings.
    compare("version 2", write("v2.tinctra", version2()));
    compare("version 3", write("v3.tinctra", version3()));
    std::filesystem::remove_all(folder);
    return 0;
}
