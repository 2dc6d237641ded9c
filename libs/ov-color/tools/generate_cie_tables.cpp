// Build-time generator of the colour library's standard tables.
//
// Reads the CIE colour-matching functions and the 24-patch target's
// reflectances from the MATLAB level-5 files of the reference data folder and
// the CIE illuminants from the colord data files, derives the tables the
// library serves and writes them as a C++ source file.
//
// Usage: generate_cie_tables <mat-folder> <colord-folder> <output.cpp>

#include "CIETables.h"

#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace {

using Bytes = std::vector<unsigned char>;

[[noreturn]] void fail(const std::string& what)
{
    throw std::runtime_error(what);
}

Bytes readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        fail("cannot open " + path);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// ---------------------------------------------------------------------------
// MATLAB level-5 files: a 128-byte header, then tagged data elements. Matrices
// may be wrapped in a zlib-compressed element; numbers may be stored in a
// narrower type than their class. The file's byte order is that of the machine
// that wrote it: the header says which.

struct MatMatrix {
    std::size_t rows = 0;
    std::size_t cols = 0;
    std::vector<double> values; // column by column

    double at(std::size_t r, std::size_t c) const { return values[c * rows + r]; }
};

enum class ByteOrder { little, big };

// A number of type T stored at `bytes` in the given byte order.
template <class T> T loadNumber(const unsigned char* bytes, ByteOrder order)
{
    unsigned char ordered[sizeof(T)];
    if (order == ByteOrder::little)
        std::memcpy(ordered, bytes, sizeof(T));
    else
        std::reverse_copy(bytes, bytes + sizeof(T), ordered);
    T value;
    std::memcpy(&value, ordered, sizeof(T));
    return value;
}

class Cursor {
public:
    Cursor(const unsigned char* begin, std::size_t size, ByteOrder order, std::string context)
        : m_pos(begin)
        , m_end(begin + size)
        , m_order(order)
        , m_context(std::move(context))
    {
    }

    bool atEnd() const { return m_pos >= m_end; }
    std::size_t remaining() const { return static_cast<std::size_t>(m_end - m_pos); }
    ByteOrder order() const { return m_order; }

    std::uint32_t u32() { return loadNumber<std::uint32_t>(take(4), m_order); }
    const unsigned char* take(std::size_t n)
    {
        if (n > remaining())
            fail(m_context + ": truncated data element");
        const unsigned char* p = m_pos;
        m_pos += n;
        return p;
    }
    void skip(std::size_t n) { take(std::min(n, remaining())); }

private:
    const unsigned char* m_pos;
    const unsigned char* m_end;
    ByteOrder m_order;
    std::string m_context;
};

enum MatType : std::uint32_t {
    miINT8 = 1,
    miUINT8 = 2,
    miINT16 = 3,
    miUINT16 = 4,
    miINT32 = 5,
    miUINT32 = 6,
    miSINGLE = 7,
    miDOUBLE = 9,
    miINT64 = 12,
    miUINT64 = 13,
    miMATRIX = 14,
    miCOMPRESSED = 15,
};

struct SubElement {
    std::uint32_t type;
    const unsigned char* data;
    std::size_t bytes;
    ByteOrder order;
};

SubElement readSubElement(Cursor& cur)
{
    const std::uint32_t first = cur.u32();
    if (first >> 16) { // small element: size and type in one word, data in the next
        const std::size_t bytes = first >> 16;
        if (bytes > 4)
            fail("malformed small data element");
        return { first & 0xffff, cur.take(4), bytes, cur.order() };
    }
    const std::size_t bytes = cur.u32();
    const unsigned char* data = cur.take(bytes);
    cur.skip((8 - bytes % 8) % 8);
    return { first, data, bytes, cur.order() };
}

std::vector<double> toDoubles(const SubElement& e)
{
    auto convert = [&](auto sample) {
        using S = decltype(sample);
        if (e.bytes % sizeof(S))
            fail("numeric element size is not a multiple of its type");
        std::vector<double> out(e.bytes / sizeof(S));
        for (std::size_t i = 0; i < out.size(); ++i)
            out[i] = static_cast<double>(loadNumber<S>(e.data + i * sizeof(S), e.order));
        return out;
    };
    switch (e.type) {
    case miINT8:
        return convert(std::int8_t {});
    case miUINT8:
        return convert(std::uint8_t {});
    case miINT16:
        return convert(std::int16_t {});
    case miUINT16:
        return convert(std::uint16_t {});
    case miINT32:
        return convert(std::int32_t {});
    case miUINT32:
        return convert(std::uint32_t {});
    case miSINGLE:
        return convert(float {});
    case miDOUBLE:
        return convert(double {});
    case miINT64:
        return convert(std::int64_t {});
    case miUINT64:
        return convert(std::uint64_t {});
    default:
        fail("unsupported numeric storage type " + std::to_string(e.type));
    }
}

void parseMatrix(const unsigned char* data, std::size_t size, ByteOrder order,
    std::map<std::string, MatMatrix>& out)
{
    Cursor cur(data, size, order, "matrix");
    const SubElement flags = readSubElement(cur);
    if (flags.type != miUINT32 || flags.bytes < 4)
        fail("matrix without array flags");
    constexpr std::uint32_t complexFlag = 0x0800;
    const std::uint32_t classAndFlags = loadNumber<std::uint32_t>(flags.data, order);
    const std::uint32_t arrayClass = classAndFlags & 0xff;
    if (arrayClass < 6 || arrayClass > 15 || (classAndFlags & complexFlag))
        return; // not a real numeric array: nothing we read

    const std::vector<double> dims = toDoubles(readSubElement(cur));
    if (dims.size() != 2)
        fail("only two-dimensional matrices are supported");
    const SubElement nameElement = readSubElement(cur);
    const std::string name(reinterpret_cast<const char*>(nameElement.data), nameElement.bytes);

    MatMatrix m;
    m.rows = static_cast<std::size_t>(dims[0]);
    m.cols = static_cast<std::size_t>(dims[1]);
    m.values = toDoubles(readSubElement(cur));
    if (m.values.size() != m.rows * m.cols)
        fail(name + ": element count does not match its dimensions");
    out[name] = std::move(m);
}

Bytes inflateAll(const unsigned char* data, std::size_t size)
{
    z_stream zs {};
    if (inflateInit(&zs) != Z_OK)
        fail("zlib initialisation failed");
    Bytes out;
    unsigned char chunk[1 << 16];
    zs.next_in = const_cast<unsigned char*>(data);
    zs.avail_in = static_cast<uInt>(size);
    int rc = Z_OK;
    while (rc != Z_STREAM_END) {
        zs.next_out = chunk;
        zs.avail_out = sizeof chunk;
        rc = inflate(&zs, Z_NO_FLUSH);
        if (rc != Z_OK && rc != Z_STREAM_END) {
            inflateEnd(&zs);
            fail("corrupt compressed data element");
        }
        out.insert(out.end(), chunk, chunk + (sizeof chunk - zs.avail_out));
        if (rc == Z_OK && zs.avail_in == 0 && zs.avail_out != 0) {
            inflateEnd(&zs);
            fail("truncated compressed data element");
        }
    }
    inflateEnd(&zs);
    return out;
}

void parseElements(const unsigned char* data, std::size_t size, ByteOrder order,
    std::map<std::string, MatMatrix>& out)
{
    Cursor cur(data, size, order, "file");
    while (cur.remaining() >= 8) {
        const std::uint32_t type = cur.u32();
        const std::size_t bytes = cur.u32();
        const unsigned char* body = cur.take(bytes);
        if (type == miCOMPRESSED) {
            const Bytes plain = inflateAll(body, bytes);
            parseElements(plain.data(), plain.size(), order, out);
        } else {
            if (type == miMATRIX)
                parseMatrix(body, bytes, order, out);
            cur.skip((8 - bytes % 8) % 8);
        }
    }
}

std::map<std::string, MatMatrix> readMatFile(const std::string& path)
{
    const Bytes file = readFile(path);
    // The endian indicator is the two characters "MI" written as a 16-bit
    // number: it reads "IM" in a file written little-endian.
    if (file.size() < 128
        || !((file[126] == 'I' && file[127] == 'M') || (file[126] == 'M' && file[127] == 'I')))
        fail(path + ": not a MATLAB level-5 file");
    const ByteOrder order = file[126] == 'I' ? ByteOrder::little : ByteOrder::big;
    std::map<std::string, MatMatrix> matrices;
    try {
        parseElements(file.data() + 128, file.size() - 128, order, matrices);
    } catch (const std::exception& e) {
        fail(path + ": " + e.what());
    }
    return matrices;
}

// ---------------------------------------------------------------------------
// Spectra on a regular wavelength set.

struct SampledFunctions {
    double first = 0;
    double step = 0;
    std::vector<std::vector<double>> rows; // one row per function

    std::size_t count() const { return rows.empty() ? 0 : rows.front().size(); }

    // Samples from `from` to `to` (inclusive) in steps of `by`; each must be
    // a sample of the table.
    SampledFunctions subsampled(double from, double to, double by) const
    {
        SampledFunctions s { from, by, {} };
        for (const auto& row : rows) {
            std::vector<double> picked;
            for (double w = from; w <= to + 1e-9; w += by) {
                const double index = (w - first) / step;
                const long k = std::lround(index);
                if (std::abs(index - k) > 1e-9 || k < 0
                    || static_cast<std::size_t>(k) >= row.size())
                    fail("wavelength " + std::to_string(w) + " nm is not in the table");
                picked.push_back(row[k]);
            }
            s.rows.push_back(std::move(picked));
        }
        return s;
    }
};

SampledFunctions readObserver(const std::string& folder, const std::string& base)
{
    const std::string path = folder + "/" + base + ".mat";
    const auto matrices = readMatFile(path);
    const auto t = matrices.find("T_" + base.substr(2));
    const auto s = matrices.find("S_" + base.substr(2));
    if (t == matrices.end() || s == matrices.end())
        fail(path + ": expected the matrices T_" + base.substr(2) + " and S_" + base.substr(2));
    const MatMatrix& T = t->second;
    const MatMatrix& S = s->second;
    if (S.values.size() != 3 || T.rows != 3 || T.cols != static_cast<std::size_t>(S.values[2]))
        fail(path + ": unexpected table shape");
    SampledFunctions f { S.values[0], S.values[1], {} };
    for (std::size_t r = 0; r < 3; ++r) {
        std::vector<double> row(T.cols);
        for (std::size_t c = 0; c < T.cols; ++c)
            row[c] = T.at(r, c);
        f.rows.push_back(std::move(row));
    }
    return f;
}

// The 24-patch target's reflectances: one column per patch in reading order
// (the six greys last, white to black) on S = [first nm, step, count].
SampledFunctions readTargetReflectances(const std::string& folder)
{
    const std::string path = folder + "/sur_macbeth.mat";
    const auto matrices = readMatFile(path);
    const auto t = matrices.find("sur_macbeth");
    const auto s = matrices.find("S_macbeth");
    if (t == matrices.end() || s == matrices.end())
        fail(path + ": expected the matrices sur_macbeth and S_macbeth");
    const MatMatrix& T = t->second;
    const MatMatrix& S = s->second;
    if (S.values.size() != 3 || T.cols != ov::cie_tables::tintboardPatchCount
        || T.rows != static_cast<std::size_t>(S.values[2]))
        fail(path + ": unexpected table shape");
    SampledFunctions f { S.values[0], S.values[1], {} };
    for (std::size_t c = 0; c < T.cols; ++c) {
        std::vector<double> patch(T.rows);
        for (std::size_t r = 0; r < T.rows; ++r)
            patch[r] = T.at(r, c);
        f.rows.push_back(std::move(patch));
    }
    return f;
}

// The colord data files: keywords, then BEGIN_DATA, one set of values per
// line, END_DATA.
SampledFunctions readColordFile(const std::string& path)
{
    const Bytes raw = readFile(path);
    std::istringstream text(std::string(raw.begin(), raw.end()));
    double start = NAN, end = NAN;
    std::size_t bands = 0;
    std::string word;
    while (text >> word && word != "BEGIN_DATA") {
        if (word == "SPECTRAL_START_NM")
            text >> start;
        else if (word == "SPECTRAL_END_NM")
            text >> end;
        else if (word == "SPECTRAL_BANDS")
            text >> bands;
    }
    if (word != "BEGIN_DATA" || std::isnan(start) || std::isnan(end) || bands < 2)
        fail(path + ": missing spectral range or data");
    SampledFunctions f { start, (end - start) / double(bands - 1), {} };
    std::vector<double> row;
    while (text >> word && word != "END_DATA") {
        row.push_back(std::stod(word));
        if (row.size() == bands)
            f.rows.push_back(std::exchange(row, {}));
    }
    if (word != "END_DATA" || !row.empty() || f.rows.empty())
        fail(path + ": data does not fill whole sets of " + std::to_string(bands) + " values");
    return f;
}

// ---------------------------------------------------------------------------
// Derivations.

// The Gaussian smoothing the library's resampler applies before moving to a
// coarser set (r source steps per target step): sigma r/3 samples, cut at
// ceil(2r), each row renormalised.
std::vector<double> gaussianSmoothed(const std::vector<double>& v, double r)
{
    const double sigma = r / 3.0;
    const long cut = static_cast<long>(std::ceil(2.0 * r));
    const long n = static_cast<long>(v.size());
    std::vector<double> out(v.size());
    for (long i = 0; i < n; ++i) {
        double sum = 0, weights = 0;
        for (long j = std::max(0L, i - cut); j <= std::min(n - 1, i + cut); ++j) {
            const double d = double(j - i) / sigma;
            const double w = std::exp(-0.5 * d * d);
            sum += w * v[j];
            weights += w;
        }
        out[i] = sum / weights;
    }
    return out;
}

double roundTo(double v, int decimals)
{
    const double scale = std::pow(10.0, decimals);
    return std::round(v * scale) / scale;
}

// At most 7 significant digits and at most 8 decimals.
double roundSignificant(double v)
{
    if (v == 0)
        return 0;
    const int magnitude = static_cast<int>(std::floor(std::log10(std::abs(v))));
    return roundTo(v, std::min(8, 6 - magnitude));
}

SampledFunctions observer1931(const std::string& matFolder)
{
    SampledFunctions fine = readObserver(matFolder, "T_xyz1931");
    const double target = 5.0;
    for (auto& row : fine.rows) {
        row = gaussianSmoothed(row, target / fine.step);
        for (auto& v : row)
            v = roundSignificant(v);
    }
    return fine.subsampled(360, 830, target);
}

SampledFunctions roundedObserver(
    const std::string& matFolder, const std::string& base, double from, int decimals)
{
    SampledFunctions s = readObserver(matFolder, base).subsampled(from, 830, 5);
    for (auto& row : s.rows)
        for (auto& v : row)
            v = roundTo(v, decimals);
    return s;
}

// CIE daylight at a nominal colour temperature from the basis S0, S1, S2,
// with the M1, M2 factors rounded to three decimals as the CIE tables are.
std::vector<double> daylight(const SampledFunctions& basis, double nominalKelvin)
{
    const double T = nominalKelvin * 1.4388 / 1.4380;
    const double xD = T <= 7000
        ? -4.6070e9 / (T * T * T) + 2.9678e6 / (T * T) + 0.09911e3 / T + 0.244063
        : -2.0064e9 / (T * T * T) + 1.9018e6 / (T * T) + 0.24748e3 / T + 0.237040;
    const double yD = -3.000 * xD * xD + 2.870 * xD - 0.275;
    const double M = 0.0241 + 0.2562 * xD - 0.7341 * yD;
    const double M1 = roundTo((-1.3515 - 1.7703 * xD + 5.9114 * yD) / M, 3);
    const double M2 = roundTo((0.0300 - 31.4424 * xD + 30.0717 * yD) / M, 3);
    if (basis.rows.size() != 3)
        fail("the daylight basis needs the three functions S0, S1, S2");
    std::vector<double> s(basis.count());
    for (std::size_t i = 0; i < s.size(); ++i)
        s[i] = basis.rows[0][i] + M1 * basis.rows[1][i] + M2 * basis.rows[2][i];
    return s;
}

std::vector<double> normalisedToMeanOne(std::vector<double> v)
{
    double sum = 0;
    for (double x : v)
        sum += x;
    const double mean = sum / double(v.size());
    if (!(mean > 0))
        fail("illuminant without power");
    for (auto& x : v)
        x /= mean;
    return v;
}

std::vector<double> illuminant(const std::string& colordFolder, std::string_view name)
{
    namespace t = ov::cie_tables;
    const double last = t::illuminantFirstWavelength + t::illuminantStep * (t::illuminantCount - 1);
    SampledFunctions source;
    if (name == "D75") {
        const SampledFunctions basis
            = readColordFile(colordFolder + "/ref/CIE-1986-daylight-SPD.cmf");
        source = SampledFunctions { basis.first, basis.step, { daylight(basis, 7500) } };
    } else {
        source = readColordFile(colordFolder + "/illuminant/CIE-" + std::string(name) + ".sp");
    }
    return normalisedToMeanOne(
        source.subsampled(t::illuminantFirstWavelength, last, t::illuminantStep).rows.at(0));
}

// The target's rows follow its 4 by 6 layout, bottom row first within each
// column and the columns from right to left: row k is the patch in layout row
// 3 - k mod 4 and column 5 - floor(k / 4) (both from 0), so row 0 is black and
// row 20 white.
SampledFunctions tintboard(const std::string& matFolder)
{
    namespace t = ov::cie_tables;
    const double last
        = t::tintboardFirstWavelength + t::tintboardStep * double(t::tintboardWavelengthCount - 1);
    const SampledFunctions readingOrder = readTargetReflectances(matFolder).subsampled(
        t::tintboardFirstWavelength, last, t::tintboardStep);
    SampledFunctions layout { readingOrder.first, readingOrder.step, {} };
    for (std::size_t k = 0; k < t::tintboardPatchCount; ++k)
        layout.rows.push_back(readingOrder.rows.at((3 - k % 4) * 6 + (5 - k / 4)));
    return layout;
}

// ---------------------------------------------------------------------------
// Output.

// Shortest round trip for a float, always with a decimal point or exponent.
std::string floatLiteral(double v)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.9g", v);
    std::string literal = text;
    if (literal.find_first_of(".en") == std::string::npos)
        literal += ".0";
    return literal + "f";
}

void writeValues(std::ostream& out, const std::vector<double>& values)
{
    out << "{";
    for (std::size_t i = 0; i < values.size(); ++i) {
        if (i % 8 == 0)
            out << "\n        ";
        out << floatLiteral(values[i]) << (i % 8 == 7 ? "," : ", ");
    }
    out << "}";
}

void writeObserver(
    std::ostream& out, const char* name, std::size_t expectedCount, const SampledFunctions& f)
{
    if (f.count() != expectedCount || f.rows.size() != 3)
        fail(std::string(name) + ": unexpected number of samples");
    char range[64];
    std::snprintf(range, sizeof range, "%.1ff, %.1ff", f.first, f.step);
    out << "const ObserverTable<" << expectedCount << "> " << name << " = {" << range << ", {";
    for (const auto& row : f.rows) {
        writeValues(out, row);
        out << ",";
    }
    out << "}};\n\n";
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s <mat-folder> <colord-folder> <output.cpp>\n", argv[0]);
        return 2;
    }
    const std::string matFolder = argv[1];
    const std::string colordFolder = argv[2];
    const std::string outputPath = argv[3];
    namespace t = ov::cie_tables;
    try {
        std::ostringstream out;
        out << "// Generated at build time by generate_cie_tables from Debian's data packages.\n"
               "// Do not edit.\n\n#include \"CIETables.h\"\n\nnamespace ov::cie_tables {\n\n";
        writeObserver(out, "observer1931", t::observer1931Count, observer1931(matFolder));
        writeObserver(out, "observer1964", t::observer1964Count,
            roundedObserver(matFolder, "T_xyz1964", 360, 8));
        writeObserver(out, "observer2006", t::observer2006Count,
            roundedObserver(matFolder, "T_xyzCIEPhys2", 390, 6));
        out << "const float illuminantSpectra[" << t::illuminantNames.size() << "]["
            << t::illuminantCount << "] = {";
        for (std::string_view name : t::illuminantNames) {
            out << "\n    // " << name << "\n    ";
            writeValues(out, illuminant(colordFolder, name));
            out << ",";
        }
        out << "\n};\n\n";
        const SampledFunctions target = tintboard(matFolder);
        if (target.count() != t::tintboardWavelengthCount)
            fail("sur_macbeth: unexpected number of samples");
        out << "const float tintboardReflectances[" << t::tintboardPatchCount << "]["
            << t::tintboardWavelengthCount << "] = {";
        for (const auto& patch : target.rows) {
            out << "\n    ";
            writeValues(out, patch);
            out << ",";
        }
        out << "\n};\n\n} // namespace ov::cie_tables\n";

        // Write beside the target and rename, so an interrupted run leaves no
        // half-written source behind.
        const std::string temporary = outputPath + ".tmp";
        {
            std::ofstream file(temporary, std::ios::binary | std::ios::trunc);
            file << out.str();
            if (!file.flush())
                fail("cannot write " + temporary);
        }
        if (std::rename(temporary.c_str(), outputPath.c_str()) != 0)
            fail("cannot rename " + temporary + " to " + outputPath);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "generate_cie_tables: %s\n", e.what());
        return 1;
    }
    return 0;
}
