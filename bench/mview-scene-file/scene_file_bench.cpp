// Writing and reading a scene with a 4096 x 2048 x 3 environment and a mesh
// of about 1 M triangles, against compress2 (level 5) and uncompress of the
// same arrays plus writing and reading that many compressed bytes; target:
// at most 1.1x. Then readObj of a file of about 1 M faces against a
// std::from_chars pass over its numbers; target: at most 4x. Last, reading a
// scene whose environment light comes from a camera of 4096 responses
// against one of 3 responses; target: at most 2x (such a scene is refused
// as damaged). A scene of 1024 responses, the most accepted, is timed too.
// Last, the read of the largest colour block the bounds allow, and of one
// whose wavelength grids make the smoothing reach every sample, each beside
// the file read and uncompress of its arrays alone; target: at most 1 s.
// Usage: mview-scene-file-bench [folder for the scratch files]

#include <BenchTiming.h>

#include <miravel/mview/EnvironmentPicture.h>
#include <miravel/mview/ObjReader.h>
#include <miravel/mview/Scene.h>
#include <miravel/mview/SceneFile.h>
#include <miravel/mview/SceneFileBlocks.h>
#include <miravel/mview/TriangleMeshObject.h>

#include <miravel/utils/ColorMetaData.h>

#include <ov/color/Wavelengths.h>

#include <zlib.h>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

using namespace MIRAVEL::mview;
namespace fs = std::filesystem;

namespace {

constexpr std::uint32_t kGridSide = 708; // 2 * 708^2 ~ 1 M triangles

SimpleTriMesh<float> grid()
{
    SimpleTriMesh<float> mesh;
    const std::uint32_t n = kGridSide + 1;
    for (std::uint32_t y = 0; y < n; ++y)
        for (std::uint32_t x = 0; x < n; ++x) {
            mesh.positions.push_back({ float(x), float(y), std::sin(0.05f * float(x * y)) });
            mesh.texCoords.push_back({ float(x) / kGridSide, float(y) / kGridSide });
        }
    for (std::uint32_t y = 0; y < kGridSide; ++y)
        for (std::uint32_t x = 0; x < kGridSide; ++x) {
            const std::uint32_t a = y * n + x, b = a + 1, c = a + n, d = c + 1;
            mesh.positionTriangles.push_back({ a, b, d });
            mesh.positionTriangles.push_back({ a, d, c });
        }
    mesh.texCoordTriangles = mesh.positionTriangles;
    mesh.computeNormalsAndTangents();
    return mesh;
}

template <typename T> std::pair<const void*, std::size_t> bytesOf(const std::vector<T>& values)
{
    return { values.data(), values.size() * sizeof(T) };
}

using Arrays = std::vector<std::pair<const void*, std::size_t>>;

// compress2 of each array into one file.
void zlibWrite(const Arrays& arrays, const fs::path& path)
{
    std::ofstream out(path, std::ios::binary);
    for (const auto& [data, size] : arrays) {
        uLongf packedSize = compressBound(size);
        std::vector<Bytef> packed(packedSize);
        compress2(packed.data(), &packedSize, static_cast<const Bytef*>(data), size, 5);
        const std::uint64_t stored = packedSize;
        out.write(reinterpret_cast<const char*>(&stored), 8);
        out.write(reinterpret_cast<const char*>(packed.data()), std::streamsize(packedSize));
    }
}

// The file of zlibWrite read back and each array inflated again.
void zlibRead(const Arrays& arrays, const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    for (const auto& [data, size] : arrays) {
        std::uint64_t stored = 0;
        in.read(reinterpret_cast<char*>(&stored), 8);
        std::vector<Bytef> packed(stored);
        in.read(reinterpret_cast<char*>(packed.data()), std::streamsize(stored));
        std::vector<Bytef> unpacked(size);
        uLongf unpackedSize = size;
        uncompress(unpacked.data(), &unpackedSize, packed.data(), stored);
    }
}

/// Best-of-three seconds of loading the scene at `scenePath`, beside those
/// of reading and uncompressing `arrays` from `baselinePath`, alternated so
/// that both see the same cache and clock.
std::pair<double, double> sceneReadAgainstInflate(
    const fs::path& scenePath, const Arrays& arrays, const fs::path& baselinePath)
{
    return ov::bench::bestOfAlternating(
        3,
        [&] {
            Scene back;
            SceneInfo info;
            back.load(scenePath, info, nullptr, 0);
        },
        [&] { zlibRead(arrays, baselinePath); });
}

void benchSceneFile(const fs::path& folder)
{
    auto picture = std::make_shared<EnvironmentPicture>();
    picture->image.resize(ov::ImageDimensions { 4096, 2048, 1, 3 });
    float* pixels = picture->image.getData();
    for (std::uint64_t i = 0; i < picture->image.getElementCount(); ++i)
        pixels[i] = 0.5f + 0.5f * std::sin(0.001f * float(i % 100003));
    const SimpleTriMesh<float> mesh = grid();

    Scene scene;
    scene.setEnvironmentMap(picture, L"environment.exr");
    scene.addObject(std::make_shared<TriangleMeshObject>(mesh));
    SceneInfo info;
    info.saveEnvironment = true;
    const fs::path scenePath = folder / "bench.mvs";
    const fs::path baselinePath = folder / "bench.zlib";
    const Arrays arrays { { pixels, picture->image.getElementCount() * 4 }, bytesOf(mesh.positions),
        bytesOf(mesh.normals), bytesOf(mesh.tangents), bytesOf(mesh.texCoords),
        bytesOf(mesh.positionTriangles), bytesOf(mesh.texCoordTriangles),
        bytesOf(mesh.normalTriangles) };
    // Writing and reading are timed apart, so that a ratio above the
    // target points at its side.
    const auto [sceneWrite, zlibWriteSeconds] = ov::bench::bestOfAlternating(
        3, [&] { SceneFile::write(scene, scenePath, info, nullptr); },
        [&] { zlibWrite(arrays, baselinePath); });
    const auto [sceneRead, zlibReadSeconds]
        = sceneReadAgainstInflate(scenePath, arrays, baselinePath);
    std::printf("scene file write: %.3f s, compress2 + file %.3f s, ratio %.2f\n", sceneWrite,
        zlibWriteSeconds, sceneWrite / zlibWriteSeconds);
    std::printf("scene file read: %.3f s, file + uncompress %.3f s, ratio %.2f\n", sceneRead,
        zlibReadSeconds, sceneRead / zlibReadSeconds);
    const double sceneSeconds = sceneWrite + sceneRead;
    const double zlibSeconds = zlibWriteSeconds + zlibReadSeconds;
    std::printf("scene file write + read: %.3f s, compress2/uncompress + file %.3f s, "
                "ratio %.2f (target <= 1.1)\n",
        sceneSeconds, zlibSeconds, sceneSeconds / zlibSeconds);
}

void benchObj(const fs::path& folder)
{
    const SimpleTriMesh<float> mesh = grid();
    const fs::path path = folder / "bench.obj";
    {
        std::ofstream out(path);
        for (const auto& p : mesh.positions)
            out << "v " << p[0] << ' ' << p[1] << ' ' << p[2] << '\n';
        for (const auto& t : mesh.texCoords)
            out << "vt " << t[0] << ' ' << t[1] << '\n';
        for (const auto& f : mesh.positionTriangles)
            out << "f " << f[0] + 1 << '/' << f[0] + 1 << ' ' << f[1] + 1 << '/' << f[1] + 1 << ' '
                << f[2] + 1 << '/' << f[2] + 1 << '\n';
    }
    std::ifstream in(path, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), {});
    double sink = 0.0;
    const auto [readSeconds, passSeconds] = ov::bench::bestOfAlternating(
        3,
        [&] {
            SimpleTriMesh<float> read;
            readObj(path, read);
            sink += double(read.positionTriangles.size());
        },
        [&] {
            std::ifstream file(path, std::ios::binary);
            const std::string content((std::istreambuf_iterator<char>(file)), {});
            const char* cursor = content.data();
            const char* const end = cursor + content.size();
            while (cursor < end) {
                float value = 0.0f;
                const auto result = std::from_chars(cursor, end, value);
                if (result.ec == std::errc {}) {
                    sink += value;
                    cursor = result.ptr;
                } else
                    ++cursor;
            }
        });
    std::printf("readObj of %zu faces: %.3f s, from_chars pass %.3f s, ratio %.2f (target <= 4)\n",
        mesh.positionTriangles.size(), readSeconds, passSeconds, readSeconds / passSeconds);
    if (sink == 0.0)
        std::printf("(nothing read)\n");
}

/// A scene whose environment light was taken by a camera of `count` response
/// curves over 8 wavelengths, written to `path`.
void writeCameraScene(int count, const fs::path& path)
{
    MIRAVEL::utils::ColorMetaData colour;
    colour.hasColorSpace = false;
    colour.responses.wavelengths
        = ov::getRegularWavelengths(400.0f, 700.0f, ov::WavelengthCount(8));
    colour.responses.values.resize(count, 8);
    for (int r = 0; r < count; ++r)
        for (int w = 0; w < 8; ++w)
            colour.responses.values(r, w) = 0.1f + float((r * 7 + w * 3) % 11) / 10.0f;
    Scene scene;
    scene.setEnvironmentColorMetaData(colour);
    SceneFile::write(scene, path, SceneInfo {}, nullptr);
}

void benchCameraResponses(const fs::path& folder)
{
    // A scene of more responses than any camera records is refused as a
    // damaged file; it must not take longer than a real camera's to get there.
    const auto read = [](const fs::path& path) {
        Scene back;
        SceneInfo info;
        try {
            back.load(path, info, nullptr, 0);
        } catch (const std::exception&) {
        }
    };
    const fs::path three = folder / "bench-3-responses.mvs";
    writeCameraScene(3, three);
    for (const int count : { 4096, 1024 }) {
        const fs::path many = folder / ("bench-" + std::to_string(count) + "-responses.mvs");
        writeCameraScene(count, many);
        const auto [manySeconds, threeSeconds] = ov::bench::bestOfAlternating(
            5, [&] { read(many); }, [&] { read(three); });
        std::printf(
            "scene of %d camera responses read: %.4f s, of 3 responses %.4f s, ratio %.2f%s\n",
            count, manySeconds, threeSeconds, manySeconds / threeSeconds,
            count == 4096 ? " (target <= 2)" : "");
    }
}

/// `count` spectra over `wavelengths` regular wavelengths from 380 to 780 nm.
ov::SpectrumArray benchSpectra(int count, int wavelengths)
{
    ov::SpectrumArray spectra;
    spectra.wavelengths
        = ov::getRegularWavelengths(380.0f, 780.0f, ov::WavelengthCount(std::size_t(wavelengths)));
    spectra.values.resize(count, wavelengths);
    for (int r = 0; r < count; ++r)
        for (int w = 0; w < wavelengths; ++w)
            spectra.values(r, w) = 0.5f + 0.4f * std::sin(0.37f * float(r) + 0.01f * float(w));
    return spectra;
}

/// Reads a scene of the colour block `colour` beside the file read and
/// uncompress of its arrays alone.
void benchColourBlock(
    const fs::path& folder, const char* label, const MIRAVEL::utils::ColorMetaData& colour)
{
    Scene scene;
    scene.setEnvironmentColorMetaData(colour);
    const fs::path path = folder / "bench-largest-colour.mvs";
    const fs::path baselinePath = folder / "bench-largest-colour.zlib";
    SceneFile::write(scene, path, SceneInfo {}, nullptr);
    const auto bytes = [](const ov::SpectrumArray& a) {
        return std::pair<const void*, std::size_t>(
            a.values.data(), std::size_t(a.values.size()) * sizeof(float));
    };
    const Arrays arrays { bytes(colour.responses), bytes(colour.spectra),
        bytes(colour.materialSpectra) };
    zlibWrite(arrays, baselinePath);
    const auto [readSeconds, inflateSeconds] = sceneReadAgainstInflate(path, arrays, baselinePath);
    std::printf("%s read: %.3f s (target <= 1), file + uncompress of its arrays %.3f s\n", label,
        readSeconds, inflateSeconds);
}

void benchLargestColourBlocks(const fs::path& folder)
{
    // The most responses, and light and material spectra of the most values,
    // over the most wavelengths the bounds allow.
    const int wavelengths = int(SceneFile::kMostWavelengths);
    const int spectra = int(SceneFile::kMostSpectralValues) / wavelengths;
    MIRAVEL::utils::ColorMetaData colour;
    colour.hasColorSpace = false;
    colour.responses = benchSpectra(int(SceneFile::kMostResponses), wavelengths);
    colour.spectra = benchSpectra(spectra, wavelengths);
    colour.materialSpectra = benchSpectra(spectra, wavelengths);
    const std::string label = "largest colour block (" + std::to_string(SceneFile::kMostResponses)
        + " responses, 2 x " + std::to_string(spectra) + " spectra, " + std::to_string(wavelengths)
        + " wavelengths)";
    benchColourBlock(folder, label.c_str(), colour);

    // The grids that make the smoothing reach every sample for each of
    // thousands of response wavelengths: a wide first response step, a tiny
    // first spectrum step.
    colour.responses = benchSpectra(3, wavelengths);
    colour.responses.wavelengths[0] = 370.0f;
    colour.spectra.wavelengths[1] = 380.001f;
    colour.materialSpectra = {};
    benchColourBlock(folder,
        "colour block of a 10 nm first response step and a 0.001 nm first spectrum step", colour);
}

} // namespace

int main(int argc, char** argv)
{
    const fs::path folder = argc > 1 ? fs::path(argv[1]) : fs::temp_directory_path();
    benchSceneFile(folder);
    benchObj(folder);
    benchCameraResponses(folder);
    benchLargestColourBlocks(folder);
    return 0;
}
