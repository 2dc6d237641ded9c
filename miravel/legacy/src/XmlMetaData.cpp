/*
 * Turns an XML header into the fields of an XmlMetaData record. Free helpers turn attributes and
 * element text into numbers, vectors, matrices and spectra. XmlMetaData::parse resets fields of
 * the record, parses the text into a DOM document and hands the root element to MetaDataReader,
 * whose steps write straight into the record. The steps run in a fixed order because later ones
 * use what earlier ones found: the unit scale, the divisors and flag for the pixel size, the
 * cameras and the corner lists. Optional elements that are absent mostly leave start values in
 * place, while broken structure or mismatched sizes raise std::runtime_error and end the parse
 * midway, leaving the fields read so far in the record.
 */
#include <miravel/legacy/ImageSize.h>
#include <miravel/legacy/XmlMetaData.h>

#include <miravel/legacy/LegacyNumbers.h>
#include <miravel/legacy/OffsetPosition.h>

#include <ov/base/NumberText.h>
#include <ov/base/StringConversion.h>
#include <ov/color/WavelengthGrid.h>

#include <algorithm>
#include <cmath>
#include <iostream>
#include <limits>
#include <locale>
#include <sstream>
#include <stdexcept>

namespace MIRAVEL::legacy::common {

namespace {

using Element = xercesc::DOMElement;

// Maps just the 26 ASCII letters and passes other characters through, so the result does not
// depend on the locale, and negative char values are no problem as they would be for std::toupper.
char upperAscii(char c)
{
    return (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c;
}

bool equalsIgnoringCase(const std::string& a, const char* b)
{
    std::size_t i = 0;
    for (; i < a.size() && b[i] != '\0'; ++i)
        if (upperAscii(a[i]) != upperAscii(b[i]))
            return false;
    // Both strings must end at the same place, otherwise a prefix would count as a match: "Name"
    // against "Names" stops at i = 4, where b still holds 's', and gives false.
    return i == a.size() && b[i] == '\0';
}

bool equalsIgnoringCase(const std::wstring& a, const char* b)
{
    return equalsIgnoringCase(ov::wstring_to_latin1_strict(a), b);
}

std::string latin1(const std::wstring& text)
{
    return ov::wstring_to_latin1_strict(text);
}

// Accepts a null element and passes the null on, so lookups can be nested, as in child(turntable,
// L"rotaxis"), with one test at the end instead of one per level.
const Element* child(const Element* element, const wchar_t* name)
{
    return element ? xmlGetFirstChildElement(element, name) : nullptr;
}

// A null element gives an empty list, so a loop over the children of an absent parent simply does
// not run.
std::vector<Element*> children(const Element* element, const wchar_t* name)
{
    std::vector<Element*> list;
    if (element)
        xmlGetChildElements(element, name, list);
    return list;
}

std::wstring attribute(
    const Element* element, const wchar_t* name, const wchar_t* defaultValue = L"")
{
    return xmlGetAttribute(element, name, defaultValue);
}

// The default is text and goes through the same parser as a value from the file: L"2048" becomes
// 2048. Text defaults keep one path for both cases.
int intAttribute(const Element* element, const wchar_t* name, const wchar_t* defaultValue = L"")
{
    return parseIntOrZero(attribute(element, name, defaultValue));
}

float floatAttribute(const Element* element, const wchar_t* name, const wchar_t* defaultValue = L"")
{
    return static_cast<float>(parseDoubleOrZero(attribute(element, name, defaultValue)));
}

std::wstring text(const Element* element)
{
    return xmlGetText(element, false);
}

float length(const Vec3& v)
{
    return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
}
float length(const Vec2& v)
{
    return std::sqrt(v[0] * v[0] + v[1] * v[1]);
}

// Reads N components from either of two notations: one attribute per component, or N numbers in
// the element text. The message in `broken` is thrown when the text holds more or fewer than N
// numbers.
template <std::size_t N>
ov::MatrixT<float, N, 1> readVector(
    const Element* element, const std::array<const wchar_t*, N>& names, const char* broken)
{
    ov::MatrixT<float, N, 1> v;
    // The first name alone picks the notation. Once x is present the text is ignored, and the
    // remaining components are read as attributes too, whether or not they are there.
    if (xmlHasAttribute(element, names[0])) {
        for (std::size_t i = 0; i < N; ++i)
            v[i] = floatAttribute(element, names[i]);
        return v;
    }
    const std::vector<float> values = readFloats(text(element));
    if (values.size() != N)
        throw std::runtime_error(broken);
    for (std::size_t i = 0; i < N; ++i)
        v[i] = values[i];
    return v;
}

/// Spectra are interpolated between neighbouring wavelengths: a repeated or
/// descending one would be a step of zero or below.
std::vector<float> readWavelengths(const Element* element)
{
    std::vector<float> wavelengths = readFloatVector(element);
    if (!ov::isStrictlyAscending(wavelengths))
        throw std::runtime_error("Wavelengths in XML do not strictly ascend");
    return wavelengths;
}

// Reads wavelengths and values as a pair whose lists have equal length, which is what lets index i
// address both. The caller supplies the message for a mismatch.
ov::Spectrum readSpectrumPair(const Element* element, const char* inconsistency)
{
    ov::Spectrum spectrum;
    const Element* wavelengths = child(element, L"wavelengths");
    const Element* values = child(element, L"spectrum");
    // Malformed input: a spectrum without one of its halves stays empty.
    if (!wavelengths || !values)
        return spectrum;
    spectrum.wavelengths = readWavelengths(wavelengths);
    spectrum.values = readFloatVector(values);
    if (spectrum.wavelengths.size() != spectrum.values.size())
        throw std::runtime_error(inconsistency);
    return spectrum;
}

/// One spectrum of an array on `count` wavelengths; shorter value lists
/// leave zeros, longer ones are cut.
void setSpectrumRow(ov::SpectrumArray& array, std::size_t row, const std::vector<float>& values)
{
    // The smaller of the two sizes bounds the loop, so a long list cannot write past the row. With
    // 3 wavelengths and the values 0.1 0.2, the third column keeps the zero that the caller put
    // there. The caller must also make sure that `row` exists.
    const auto count = static_cast<std::size_t>(array.wavelengths.size());
    for (std::size_t i = 0; i < std::min(count, values.size()); ++i)
        array.values(static_cast<Eigen::Index>(row), static_cast<Eigen::Index>(i)) = values[i];
}

} // namespace

// Orders strings as if their ASCII letters were upper case, which is a strict weak ordering, so a
// map using it treats "RGB" and "rgb" as one key.
bool CaseInsensitiveLess::operator()(const std::string& a, const std::string& b) const
{
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
        [](char x, char y) { return upperAscii(x) < upperAscii(y); });
}

// Reads whitespace-separated numbers up to the end of the text. Text that is empty or blank gives
// an empty vector, and anything that is not a number throws, so callers that need a certain count
// check the size themselves.
std::vector<float> readFloats(const std::wstring& text)
{
    std::wistringstream stream(text);
    // The classic locale fixes the decimal point as '.' and turns off digit grouping, whatever
    // global locale the host program has set.
    stream.imbue(std::locale::classic());
    std::vector<float> values;
    values.reserve(100);
    // Whitespace is skipped before the end test; otherwise trailing blanks or a newline after the
    // last number would start one more read, which would fail and throw.
    while (!(stream >> std::ws).eof()) {
        float value = 0.0f;
        if (!(stream >> value))
            throw std::runtime_error("Meta data interpretation error: can't read floats");
        values.push_back(value);
    }
    return values;
}

std::vector<float> readFloatVector(const Element* element)
{
    return readFloats(text(element));
}

Vec3 readVec3(const Element* element)
{
    return readVector<3>(element, { L"x", L"y", L"z" }, "Broken Vec3 in XML");
}

Vec4 readVec4(const Element* element)
{
    return readVector<4>(element, { L"x", L"y", L"z", L"w" }, "Broken Vec4 in XML");
}

Matrix3 readMatrix3(const Element* element)
{
    const std::vector<float> values = readFloats(text(element));
    if (values.size() != 9)
        throw std::runtime_error("Broken 3x3 matrix in XML");
    Matrix3 m;
    // The text is in row-major order: value 5, counted from 0, lands in row 1, column 2.
    for (std::size_t row = 0; row < 3; ++row)
        for (std::size_t column = 0; column < 3; ++column)
            m(row, column) = values[row * 3 + column];
    return m;
}

// Reads an M by N matrix as a flat list of M * N values and hands the sizes back through `rows`
// and `columns`. Unlike readFloats it tolerates short or unreadable text: elements without a
// number stay zero.
std::vector<float> readMatrix(const Element* element, std::uint64_t& rows, std::uint64_t& columns)
{
    rows = parseCountStrict(attribute(element, L"M"));
    columns = parseCountStrict(attribute(element, L"N"));
    // The size test below divides instead of multiplying, so huge M and N cannot wrap around. For
    // a 7-character text with M = 3 and N = 4, (7 + 1) / 4 is 2, and 3 > 2 throws.
    const std::wstring body = text(element);
    // Every number takes a character, so a size beyond the text is a lie
    // that must not allocate.
    if (columns != 0 && rows > (body.size() + 1) / columns)
        throw std::runtime_error("Broken matrix in XML: more elements than its text holds");
    // After the test the product is at most the text length plus one, so it cannot overflow. With
    // N = 0 the test is skipped and the product is 0, which gives an empty list.
    std::vector<float> values(static_cast<std::size_t>(rows * columns), 0.0f);
    std::wistringstream stream(body);
    stream.imbue(std::locale::classic());
    // A failed read keeps the zero and clears the stream's error state, since with that state set
    // the reads after it would fail too. Reaching the end of the text leaves the remaining
    // elements at zero.
    for (float& value : values) {
        float read = 0.0f;
        if (stream >> read)
            value = read;
        else
            stream.clear();
        if ((stream >> std::ws).eof())
            break;
    }
    return values;
}

// Keys the matrices by their `space` attribute; when two elements share a key, the later one
// replaces the earlier.
ColorMatrixMap readColorMatrices(const Element* element)
{
    ColorMatrixMap matrices;
    for (const Element* matrix : children(element, L"colormatrix"))
        matrices[latin1(attribute(matrix, L"space"))] = readMatrix3(matrix);
    return matrices;
}

// Builds one row per <response> and one column per wavelength. Without wavelengths or without
// responses the result stays empty rather than throwing.
ov::SpectrumArray readSpectralResponse(const Element* element)
{
    ov::SpectrumArray result;
    const Element* wavelengths = child(element, L"wavelengths");
    const std::vector<Element*> responses = children(element, L"response");
    if (!wavelengths || responses.empty())
        return result;
    const std::vector<float> lambdas = readWavelengths(wavelengths);
    result.wavelengths
        = Eigen::Map<const ov::VectorXf>(lambdas.data(), static_cast<Eigen::Index>(lambdas.size()));
    result.values = ov::RowMajorMatrixXf::Zero(
        static_cast<Eigen::Index>(responses.size()), static_cast<Eigen::Index>(lambdas.size()));
    // The `channel` attribute chooses the row, not the position in the file: three responses with
    // channels 2, 0, 1 fill rows 2, 0, 1, and channel 3 throws because just rows 0 to 2 exist. A
    // missing attribute means channel 0.
    for (const Element* response : responses) {
        const int channel = intAttribute(response, L"channel", L"0");
        if (channel < 0 || static_cast<std::size_t>(channel) >= responses.size())
            throw std::runtime_error("Spectral response channel out of range in XML");
        setSpectrumRow(result, static_cast<std::size_t>(channel), readFloatVector(response));
    }
    return result;
}

// Like readSpectralResponse, but rows follow the order in which the children are listed, without a
// channel number. If no child has the given name, the wavelengths are kept and the matrix has zero
// rows.
ov::SpectrumArray readSpectra(const Element* element, const std::wstring& childName)
{
    ov::SpectrumArray result;
    const Element* wavelengths = child(element, L"wavelengths");
    if (!wavelengths)
        return result;
    const std::vector<float> lambdas = readWavelengths(wavelengths);
    const std::vector<Element*> items = children(element, childName.c_str());
    result.wavelengths
        = Eigen::Map<const ov::VectorXf>(lambdas.data(), static_cast<Eigen::Index>(lambdas.size()));
    result.values = ov::RowMajorMatrixXf::Zero(
        static_cast<Eigen::Index>(items.size()), static_cast<Eigen::Index>(lambdas.size()));
    for (std::size_t i = 0; i < items.size(); ++i)
        setSpectrumRow(result, i, readFloatVector(items[i]));
    return result;
}

// Sets up the XML library when the record is created, so that it happens ahead of any call to
// parse on it.
XmlMetaData::XmlMetaData()
{
    xmlInitialize();
}

std::string XmlMetaData::entryText(const std::wstring& entryName) const
{
    // Searches with find rather than operator[], which would add an entry and could not be used in
    // a const method. A name that is not there gives an empty string.
    const auto found = entries.find(entryName);
    return found == entries.end() ? std::string() : latin1(found->second);
}

namespace {

/// The steps of parse that fill one part of the record each.
class MetaDataReader {
public:
    // Keeps a reference to the record and a plain pointer into the DOM, and owns neither. Both
    // must stay alive until read() has returned.
    MetaDataReader(XmlMetaData& meta, const Element* root)
        : m_meta(meta)
        , m_root(root)
    {
    }

    // The order matters. readMeta sets the unit scale for the pixel size steps, readRect the
    // divisors for readTarget, and readPixelSize the flag that stops sizes from being derived.
    // readLights may need the cameras, and pixelSizeFromCorners needs the target points and
    // corners, so it runs last.
    void read()
    {
        readMeta();
        readRect();
        readPixelSize();
        readTarget();
        readSimpleElements();
        readCameras();
        readLights();
        readTurntable();
        readWhiteBalanceCorners();
        readSynthMap();
        readSpectralElements();
        pixelSizeFromCorners();
    }

private:
    void readMeta()
    {
        for (const Element* entry : children(child(m_root, L"meta"), L"entry")) {
            const std::wstring key = attribute(entry, L"name");
            const std::wstring value = attribute(entry, L"value");
            // The raw value is stored under its own key for later lookups, even when a known key
            // below also sets a typed field. A repeated key overwrites the earlier value.
            m_meta.entries[key] = value;
            if (equalsIgnoringCase(key, "Name")) {
                m_meta.name = latin1(value);
            } else if (equalsIgnoringCase(key, "Owner")) {
                // The scale is the number of millimetres in one unit of the file, so a length of
                // 20 in cm becomes 20 * 10 = 200 mm. An unknown unit name changes nothing.
                m_meta.owner = latin1(value);
            } else if (equalsIgnoringCase(key, "3DUnit")) {
                if (equalsIgnoringCase(value, "mm"))
                    m_meta.unitScale = 1.0f;
                else if (equalsIgnoringCase(value, "cm"))
                    m_meta.unitScale = 10.0f;
                else if (equalsIgnoringCase(value, "m"))
                    m_meta.unitScale = 1000.0f;
            } else if (equalsIgnoringCase(key, "Handedness")) {
                m_meta.rightHanded = equalsIgnoringCase(value, "right");
            }
        }
        // The target takes over the general handedness, which is known only after the loop.
        // readTarget runs later and can override it with a parameter of its own.
        m_meta.targetRightHanded = m_meta.rightHanded;
    }

    void readRect()
    {
        const Element* rect = child(m_root, L"rect");
        if (!rect)
            return;
        // Besides marking the rectangle as present, this flag keeps pixelSizeFromCorners from
        // replacing the pixel size that readTarget derives from the totals.
        m_meta.hasRect = true;
        m_meta.blendArea = intAttribute(rect, L"blendarea");
        m_meta.down = floatAttribute(rect, L"down");
        const int left = intAttribute(rect, L"left");
        const int top = intAttribute(rect, L"top");
        const int right = intAttribute(rect, L"right");
        const int bottom = intAttribute(rect, L"bottom");
        // A single `total` stands for both directions and wins over `totalhor` and `totalver`,
        // which are then not read.
        if (xmlHasAttribute(rect, L"total")) {
            m_meta.totalHor = m_meta.totalVer
                = static_cast<std::uint32_t>(intAttribute(rect, L"total"));
        } else {
            m_meta.totalHor = static_cast<std::uint32_t>(intAttribute(rect, L"totalhor"));
            m_meta.totalVer = static_cast<std::uint32_t>(intAttribute(rect, L"totalver"));
        }
        m_meta.rectLeft = left;
        m_meta.rectTop = top;
        // The subtraction runs in long long because the difference of two extreme int values can
        // overflow int, which is undefined behaviour. Usual values are unaffected: left 100 and
        // right 612 give a width of 512.
        m_meta.rectWidth = static_cast<int>(static_cast<long long>(right) - left);
        m_meta.rectHeight = static_cast<int>(static_cast<long long>(bottom) - top);
        // Replaces the default divisors of 2048, so readTarget spreads the target edges over the
        // totals given here.
        m_divisor[0] = static_cast<float>(m_meta.totalHor);
        m_divisor[1] = static_cast<float>(m_meta.totalVer);
    }

    void readPixelSize()
    {
        const Element* size = child(m_root, L"pixelsize");
        if (!size)
            return;
        m_meta.pixelSizeMM[0] = floatAttribute(size, L"width") * m_meta.unitScale;
        m_meta.pixelSizeMM[1] = floatAttribute(size, L"height") * m_meta.unitScale;
        // A size written in the file takes precedence: this flag turns off both derivations, the
        // one in readTarget and the one in pixelSizeFromCorners.
        m_pixelSizeGiven = true;
    }

    // Needs exactly four points. Point 0 is the corner from which both edges are measured: point 1
    // ends the horizontal edge and point 3 the vertical one.
    void readTarget()
    {
        const Element* target = child(m_root, L"target3dpos");
        if (!target)
            return;
        const std::vector<Element*> points = children(target, L"point");
        if (points.size() != 4)
            throw std::runtime_error(
                "Number of point elements in 'target3dpos' not FOUR (4) in Xml-Header!");
        m_meta.hasTarget = true;
        for (std::size_t i = 0; i < 4; ++i)
            m_meta.targetPoints[i] = readVec3(points[i]);
        if (!m_pixelSizeGiven) {
            // Pixel size is edge length in millimetres divided by the pixels along it. An edge of
            // 20 cm over a total of 4096 gives 20 * 10 / 4096, about 0.049 mm; without a rectangle
            // the divisor 2048 gives about 0.098 mm.
            const auto& p = m_meta.targetPoints;
            m_meta.pixelSizeMM[0] = length(p[1] - p[0]) * m_meta.unitScale / m_divisor[0];
            m_meta.pixelSizeMM[1] = length(p[3] - p[0]) * m_meta.unitScale / m_divisor[1];
        }
        // A handedness parameter here replaces the value copied in readMeta. Any value other than
        // "right", in whatever letter case, means false, and the last such parameter wins.
        for (const Element* param : children(target, L"param"))
            if (equalsIgnoringCase(latin1(attribute(param, L"name")), "Handedness"))
                m_meta.targetRightHanded
                    = equalsIgnoringCase(latin1(attribute(param, L"value")), "right");
    }

    void readSimpleElements()
    {
        // Absent <avgbrdf> and <renderquality> elements leave the exponent and quality that parse
        // took from its defaults.
        if (const Element* avg = child(m_root, L"avgbrdf"))
            m_meta.phongExponent = floatAttribute(avg, L"phongE");
        if (const Element* quality = child(m_root, L"renderquality"))
            m_meta.renderQuality = intAttribute(quality, L"default");
        if (const Element* copyright = child(m_root, L"copyright"))
            m_meta.copyright = latin1(attribute(copyright, L"message"));
        readSampler();
        if (const Element* noise = child(m_root, L"pertubation")) {
            m_meta.perturbationSize = static_cast<std::uint32_t>(intAttribute(noise, L"size"));
            m_meta.perturbationPersistence = floatAttribute(noise, L"persistence");
            m_meta.perturbationOctaves
                = static_cast<std::uint32_t>(intAttribute(noise, L"octaves"));
            m_meta.perturbationWeight = floatAttribute(noise, L"weight");
            m_meta.perturbationScale = floatAttribute(noise, L"scale");
        }
    }

    // Collects the two factor matrices named G and F, in either order and any letter case, and
    // builds the sampler from them together with the angular resolutions and K. Matrices with
    // other names are skipped.
    void readSampler()
    {
        const Element* sampler = child(m_root, L"brdfsampler");
        if (!sampler)
            return;
        const int thetaOut = intAttribute(sampler, L"thetao");
        const int phiOut = intAttribute(sampler, L"phio");
        const int thetaHalf = intAttribute(sampler, L"thetah");
        const int phiHalf = intAttribute(sampler, L"phih");
        const int k = intAttribute(sampler, L"K");
        utils::FloatTable g;
        utils::FloatTable f;
        bool hasG = false;
        bool hasF = false;
        for (const Element* matrix : children(sampler, L"matrix")) {
            const std::string matrixName = latin1(attribute(matrix, L"name"));
            const bool isG = equalsIgnoringCase(matrixName, "G");
            if (!isG && !equalsIgnoringCase(matrixName, "F"))
                continue;
            // The reference picks the destination table, and readMatrix fills its sizes through
            // the reference parameters while returning the values.
            utils::FloatTable& table = isG ? g : f;
            table.values = readMatrix(matrix, table.rows, table.columns);
            (isG ? hasG : hasF) = true;
        }
        // Both factors are needed; with one missing, the record keeps the null sampler that parse
        // set. The sampler is built in a local pointer first, so an exception during the build
        // leaves the record's pointer as it was.
        if (hasG && hasF) {
            auto built = std::make_shared<utils::FactorizedBRDFSampler>();
            built->buildFromFactors(thetaOut, phiOut, thetaHalf, phiHalf, k, g, f);
            m_meta.brdfSampler = std::move(built);
        }
    }

    void readCameras()
    {
        const Element* cameras = child(m_root, L"cameras");
        if (!cameras)
            return;
        // The zoom level is an attribute of the root element, not of the camera, and defaults to
        // 9. It selects the calibration block for the cameras in this file.
        const int zoom = intAttribute(m_root, L"zoom", L"9");
        // <camconfig> elements go in front of <camera> elements, and the first one with a given id
        // wins below. A camera described in both ways is therefore taken from its <camconfig>.
        std::vector<Element*> elements = children(cameras, L"camconfig");
        const std::vector<Element*> plain = children(cameras, L"camera");
        elements.insert(elements.end(), plain.begin(), plain.end());
        for (const Element* element : elements) {
            const int id = xmlHasAttribute(element, L"id") ? intAttribute(element, L"id")
                                                           : intAttribute(element, L"camera");
            if (m_meta.cameras.count(id) != 0)
                continue;
            // The camera is filled in a local object and moved into the map at the end, so one
            // whose calibration throws does not get into the record.
            CameraInfo camera;
            camera.id = id;
            readCamera(*element, zoom, camera);
            m_meta.cameras[id] = std::move(camera);
        }
    }

    void readCamera(const Element& element, int zoom, CameraInfo& camera)
    {
        // Angles can come from two places. The theta and phi attributes are read first, then the
        // Theta and Phi settings under <physical> replace them if both are present. With neither,
        // the camera keeps its initial view angles.
        float angles[2] = { camera.viewAngles[0], camera.viewAngles[1] };
        bool anglesNoted = false;
        if (xmlHasAttribute(&element, L"theta")) {
            angles[0] = floatAttribute(&element, L"theta");
            angles[1] = floatAttribute(&element, L"phi");
            anglesNoted = true;
        }
        // The sensor size also has two notations: a list of <setting> pairs or attributes on
        // <physical>. Once the list has an entry the attributes are ignored, and a missing size
        // falls back to 2048 in either case.
        if (const Element* physical = child(&element, L"physical")) {
            const XmlKeyValueMap settings
                = xmlGetKeyValueMap(physical, L"setting", L"name", L"value");
            if (!settings.empty()) {
                const auto setting = [&](const wchar_t* key, const wchar_t* fallback) {
                    const auto found = settings.find(key);
                    return found == settings.end() ? std::wstring(fallback) : found->second;
                };
                camera.sensorWidth = parseIntOrZero(setting(L"SensorWidth", L"2048"));
                camera.sensorHeight = parseIntOrZero(setting(L"SensorHeight", L"2048"));
                if (settings.count(L"Theta") && settings.count(L"Phi")) {
                    angles[0] = static_cast<float>(parseDoubleOrZero(setting(L"Theta", L"")));
                    angles[1] = static_cast<float>(parseDoubleOrZero(setting(L"Phi", L"")));
                    anglesNoted = true;
                }
            } else {
                camera.sensorWidth = intAttribute(physical, L"sensorwidth", L"2048");
                camera.sensorHeight = intAttribute(physical, L"sensorheight", L"2048");
            }
            camera.hasPhysical = true;
        }
        // Missing attributes give a region of 100 by 100 at the origin. The hasRoi flag tells that
        // apart from a camera without a <roi> element.
        if (const Element* roi = child(&element, L"roi")) {
            camera.roiLeft = intAttribute(roi, L"left", L"0");
            camera.roiTop = intAttribute(roi, L"top", L"0");
            camera.roiWidth = intAttribute(roi, L"width", L"100");
            camera.roiHeight = intAttribute(roi, L"height", L"100");
            camera.hasRoi = true;
        }
        // This part is mandatory: a camera without <calib3d>, or without the wanted zoom level,
        // throws and ends the whole parse.
        readCalibration(element, zoom, camera);
        if (anglesNoted) {
            camera.viewAngles[0] = angles[0];
            camera.viewAngles[1] = angles[1];
        }
        if (const Element* response = child(&element, L"spectralresp"))
            camera.spectralResponse = readSpectralResponse(response);
        if (const Element* matrices = child(&element, L"colormatrices"))
            camera.colorMatrices = readColorMatrices(matrices);
    }

    // Finds the first <zoom> block whose number equals the requested level and fills the camera's
    // calibration from it. The id in the messages is set by readCameras before the call.
    static void readCalibration(const Element& element, int zoom, CameraInfo& camera)
    {
        const Element* calib = child(&element, L"calib3d");
        if (!calib)
            throw std::runtime_error("Camera " + std::to_string(camera.id) + ": no 'calib3d' part");
        const Element* level = nullptr;
        for (const Element* candidate : children(calib, L"zoom"))
            if (intAttribute(candidate, L"zoom") == zoom) {
                level = candidate;
                break;
            }
        if (!level)
            throw std::runtime_error("Camera " + std::to_string(camera.id)
                + ": 'calib3d' does not contain information for zoom " + std::to_string(zoom));
        const Element* intrinsic = child(level, L"intrinsic");
        const Element* distortion = child(level, L"distortion");
        const Element* translation = child(level, L"translation");
        const Element* rotation = child(level, L"rotation");
        CameraCalibration& calibration = camera.calibration;
        // Separate elements are used when intrinsic, translation and rotation are all there;
        // distortion may be missing. If one of the three is absent, the text of the zoom block is
        // handed to the calibration's own reader instead.
        if (intrinsic && translation && rotation) {
            calibration.setIntrinsic(readMatrix3(intrinsic));
            calibration.setTranslation(readVec3(translation));
            calibration.setRotationVector(readVec3(rotation));
            calibration.setDistortion(distortion ? readVec4(distortion) : Vec4 {});
        } else {
            std::istringstream stream(latin1(text(level)));
            stream.imbue(std::locale::classic());
            calibration.read(stream);
        }
    }

    void readLights()
    {
        const Element* lights = child(m_root, L"lights");
        if (!lights) {
            // Without a <lights> element, one light per camera is made up under the camera's id,
            // with a position computed from its calibration. This relies on readCameras having
            // run. An empty <lights> element does not lead here and adds no lights.
            for (const auto& [id, camera] : m_meta.cameras) {
                LightInfo light;
                light.position = btfdecode::offsetPosition(camera.calibration);
                m_meta.lights[id] = light;
            }
            return;
        }
        for (const Element* element : children(lights, L"light")) {
            const int id = xmlHasAttribute(element, L"id") ? intAttribute(element, L"id")
                                                           : intAttribute(element, L"light");
            const Element* position = child(element, L"position");
            if (!position)
                throw std::runtime_error("Could not find <position> element in <light> element");
            LightInfo light;
            light.position = readVec3(position);
            if (const Element* spectrum = child(element, L"spectrum"))
                light.spectrum = readSpectrumPair(spectrum,
                    "Inconsistency between wavelengths and spectrum in light part of XML");
            // A later light with the same id replaces the earlier one, the opposite of
            // readCameras, where the first one stays.
            m_meta.lights[id] = std::move(light);
        }
        for (const Element* element : children(lights, L"linearlight"))
            readLinearLight(*element);
    }

    void readLinearLight(const Element& element)
    {
        const int id = intAttribute(&element, L"id");
        // The geometry may sit in a nested <calib3d> or directly in the light element. The id and
        // spectrum are read from the light element in both cases.
        const Element* container = child(&element, L"calib3d");
        if (!container)
            container = &element;
        const Element* parts[5] = { child(container, L"slitlefttop"), child(container, L"slitx"),
            child(container, L"slity"), child(container, L"rotaxis"),
            child(container, L"rotcenter") };
        // The five parts are checked before any is read, because readVec3 gets these pointers
        // unchecked further down.
        for (const Element* part : parts)
            if (!part)
                throw std::runtime_error("Could not find one of the elements "
                                         "<slitlefttop>,<slitx>,<slity>,<rotaxis>,<rotcenter>"
                                         " in <linearlight> element");
        LinearLightInfo light;
        light.slitLeftTop = readVec3(parts[0]);
        light.slitX = readVec3(parts[1]);
        light.slitY = readVec3(parts[2]);
        light.rotAxis = readVec3(parts[3]);
        light.rotCenter = readVec3(parts[4]);
        // The offset may be a child element with a `value` attribute or an attribute on the
        // container; the child wins when both exist.
        if (const Element* offset = child(container, L"angleoffset"))
            light.angleOffset = floatAttribute(offset, L"value");
        else
            light.angleOffset = floatAttribute(container, L"angleoffset");
        if (const Element* spectrum = child(&element, L"spectrum"))
            light.spectrum = readSpectrumPair(
                spectrum, "Inconsistency between wavelengths and spectrum in light part of XML");
        m_meta.linearLights[id] = std::move(light);
    }

    void readTurntable()
    {
        const Element* turntable = child(m_root, L"turntable");
        const Element* axis = child(turntable, L"rotaxis");
        const Element* center = child(turntable, L"rotcenter");
        // Axis and centre are taken as a pair. If one is missing, the other is ignored and the
        // record keeps the axis (0, 0, -1) and the centre set by parse.
        if (axis && center) {
            m_meta.turntableAxis = readVec3(axis);
            m_meta.turntableCenter = readVec3(center);
        }
    }

    // Reads four corners per camera and rotation. The pair of both numbers is the key, so a camera
    // may appear once per rotation, and a repeated pair overwrites the earlier corners.
    void readWhiteBalanceCorners()
    {
        const Element* corners = child(m_root, L"wbcorners");
        if (!corners)
            return;
        m_meta.wbUndistorted = intAttribute(corners, L"undistorted", L"1") != 0;
        for (const Element* camera : children(corners, L"camera")) {
            const int id = intAttribute(camera, L"camera");
            const float rotation = floatAttribute(camera, L"rotation");
            const std::vector<Element*> points = children(camera, L"corner");
            if (points.size() != 4)
                throw std::runtime_error("Number of corner elements in 'corners/camera' not "
                                         "FOUR (4) in Xml-Header!");
            std::array<Vec2, 4> values {};
            for (std::size_t i = 0; i < 4; ++i) {
                const std::string cornerText = latin1(text(points[i]));
                // A corner is written as "x,y" and split at the first comma: "12.5,7" gives 12.5
                // and 7. Text without a comma throws with the text in the message.
                const std::size_t comma = cornerText.find(',');
                if (comma == std::string::npos)
                    throw std::runtime_error("Format of corner not understood: " + cornerText);
                values[i][0]
                    = static_cast<float>(parseDoubleOrZero(cornerText.substr(0, comma).c_str()));
                values[i][1]
                    = static_cast<float>(parseDoubleOrZero(cornerText.substr(comma + 1).c_str()));
            }
            m_meta.wbCorners[{ id, rotation }] = values;
        }
    }

    void readSynthMap()
    {
        const Element* map = child(m_root, L"SynthMap");
        if (!map)
            return;
        const int width = intAttribute(map, L"width");
        const int height = intAttribute(map, L"height");
        m_meta.tileWidth = intAttribute(map, L"tilewidth");
        m_meta.tileHeight = intAttribute(map, L"tileheight");
        m_meta.numTilesX = static_cast<std::uint32_t>(intAttribute(map, L"numtilesX"));
        m_meta.numTilesY = static_cast<std::uint32_t>(intAttribute(map, L"numtilesY"));
        // A texel needs at least one character of text, so a 64 by 64 map needs 4096 or more.
        // Testing this first keeps a false size from causing a huge allocation, and two
        // non-negative int factors cannot overflow the 64-bit product.
        const std::string numbers = latin1(text(map));
        if (width < 0 || height < 0
            || static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(height)
                > numbers.size())
            throw std::runtime_error("Synthesis map size does not match its text");
        m_meta.synthMap.resize(dimensionsOf(
            static_cast<std::uint64_t>(width), static_cast<std::uint64_t>(height), 1, 1));
        std::istringstream stream(numbers);
        stream.imbue(std::locale::classic());
        unsigned char* texels = m_meta.synthMap.getData();
        const std::size_t count = static_cast<std::size_t>(width) * std::size_t(height);
        for (std::size_t i = 0; i < count; ++i) {
            // Numbers are read into a 32-bit integer because extracting into an unsigned char
            // would take a single character, turning "12" into the code of '1'. The low 8 bits are
            // then stored, so 255 stays 255 and 300 becomes 44.
            std::uint32_t value = 0;
            if (!(stream >> value))
                throw std::runtime_error("Synthesis map holds fewer tile indices than texels");
            texels[i] = static_cast<unsigned char>(value & 0xffu);
        }
    }

    void readSpectralElements()
    {
        m_meta.spectralResponse = {};
        if (const Element* response = child(m_root, L"spectralresp"))
            m_meta.spectralResponse = readSpectralResponse(response);
        m_meta.lightSpectrum = {};
        if (const Element* spectrum = child(m_root, L"lightspectrum")) {
            // The two halves are read independently here, so one filled half without the other
            // fails the size check and throws, while readSpectrumPair returns an empty spectrum in
            // that case.
            const Element* wavelengths = child(spectrum, L"wavelengths");
            const Element* values = child(spectrum, L"spectrum");
            if (wavelengths)
                m_meta.lightSpectrum.wavelengths = readWavelengths(wavelengths);
            if (values)
                m_meta.lightSpectrum.values = readFloatVector(values);
            if (m_meta.lightSpectrum.wavelengths.size() != m_meta.lightSpectrum.values.size())
                throw std::runtime_error("Inconsistency between wavelengths and values in "
                                         "common light spectrum of XML");
        }
        m_meta.colorMatrices.clear();
        if (const Element* matrices = child(m_root, L"colormatrices"))
            m_meta.colorMatrices = readColorMatrices(matrices);
        m_meta.spectra = {};
        if (const Element* spectra = child(m_root, L"spectra"))
            m_meta.spectra = readSpectra(spectra, L"spectrum");
    }

    // Last way to get a pixel size, used when the file gives neither a size nor a rectangle but
    // has target points and corners. It replaces the value that readTarget computed with the
    // default divisor of 2048.
    void pixelSizeFromCorners()
    {
        if (m_pixelSizeGiven || m_meta.hasRect || !m_meta.hasTarget || m_meta.wbCorners.empty())
            return;
        // Takes the first corner set in map order and divides target edges in millimetres by the
        // matching corner distances. A 20 cm edge whose corners lie 1000 apart gives 20 * 10 /
        // 1000 = 0.2 mm.
        const auto& c = m_meta.wbCorners.begin()->second;
        const auto& p = m_meta.targetPoints;
        m_meta.pixelSizeMM[0] = length(p[1] - p[0]) * m_meta.unitScale / length(c[1] - c[0]);
        m_meta.pixelSizeMM[1] = length(p[3] - p[0]) * m_meta.unitScale / length(c[3] - c[0]);
    }

    XmlMetaData& m_meta;
    const Element* m_root;
    bool m_pixelSizeGiven = false;
    // Number of pixels along the target's horizontal and vertical edges; these defaults hold until
    // readRect finds a rectangle.
    float m_divisor[2] = { 2048.0f, 2048.0f };
};

} // namespace

// Puts the fields below back to their start values before reading, because the reader's steps
// mostly leave a field alone when its element is absent. An exception from the reader passes
// through to the caller with the record partly filled.
void XmlMetaData::parse(const std::string& xml, const XmlMetaDataDefaults& defaults)
{
    cameras.clear();
    lights.clear();
    entries.clear();
    wbCorners.clear();
    lightSpectrum = {};
    spectralResponse = {};
    spectra = {};
    turntableAxis = Vec3 { 0.0f, 0.0f, -1.0f };
    turntableCenter = Vec3 {};
    synthMap = utils::Texture<unsigned char>();
    hasTarget = false;
    targetRightHanded = false;
    wbUndistorted = true;
    hasRect = false;
    blendArea = 0;
    totalHor = 0;
    totalVer = 0;
    name.clear();
    owner.clear();
    // Lengths count as centimetres, 10 mm per unit, unless a "3DUnit" entry names another known
    // unit.
    unitScale = 10.0f;
    rightHanded = false;
    down = 0.0f;
    brdfSampler.reset();
    // The caller's defaults go in before the reader starts, so they last exactly where the file
    // supplies nothing to replace them.
    pixelSizeMM[0] = defaults.pixelSizeMM[0];
    pixelSizeMM[1] = defaults.pixelSizeMM[1];
    phongExponent = defaults.phongExponent;
    renderQuality = defaults.renderQuality;

    // Empty input is reported on standard output and is not an error: the caller gets no exception
    // and a record holding the values set above.
    if (xml.empty()) {
        std::cout << "Xml not found!";
        return;
    }
    xmlText = xml;
    // The local pointer keeps the document alive while the reader works, since the root and the
    // elements found from it are plain pointers into it. The reader copies what it needs into the
    // record, so the document can go afterwards.
    const std::shared_ptr<XmlDocWrapperClass> document = xmlParseString(xml);
    MetaDataReader(*this, xmlGetRootElement(document)).read();
}

} // namespace MIRAVEL::legacy::common
