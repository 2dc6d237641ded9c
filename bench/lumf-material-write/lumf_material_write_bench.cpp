// Saving a material item, as a ratio (ours / peer):
//   LumfMaterialItem::writeToFile of one SVBRDF (Lambert diffuse + GGX
//   specular) whose eight lookup leaves hold 2048 x 2048 x 3 float textures of
//   random values, the diffuse and the specular normal being one shared
//   Resource, into a fresh file, until the file is closed
//   vs   H5Dcreate2 + H5Dwrite of the seven distinct textures' floats into a
//        fresh file, each dataset made as the node layer makes an image of
//        that size (file format bounds 1.8, one chunk of the whole image,
//        shuffle + deflate 1, fill time alloc), until the file is closed.
// Every run writes a new file in a private temporary folder; the file is
// removed after the run, outside the timing, and the two sides take turns
// going first. The image datasets of one more saved file are then counted
// with `h5ls -r` (and by walking it with the HDF5 C API): the shared texture
// must be stored once. Build Release to read the ratio; the target is within
// 1.5x.
#include <lumf/LumfFile.h>
#include <lumf/ResourceOperatorType.h>
#include <lumf/node/ResourceSemantics.h>
#include <lumf/resource/LumfMaterialItem.h>
#include <lumf/resource/LumfRepresentationItem.h>
#include <lumf/resource/LumfResourceItem.h>
#include <lumf/resource/RepresentationItemType.h>
#include <lumf/resource/Resource.h>

#include <miravel/utils/Texture.h>

#include <BenchTiming.h>

#include <boost/make_shared.hpp>
#include <hdf5.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

using lumf::resource::LumfMaterialItem;
using lumf::resource::LumfRepresentationItem;
using lumf::resource::LumfResourceItem;
using lumf::resource::ResourcePtr;
using Type = lumf::resource::RepresentationItemType;
using ParameterType = ::RepresentationParameterTypeBase;

constexpr std::uint64_t side = 2048;
constexpr std::uint64_t channels = 3;
constexpr int repetitions = 3;
constexpr int freshLocationsWriteMode = 1;
const std::string materialName = "Bench";

/// The distinct textures of the material, in the order they are made.
struct Textures {
    std::vector<ResourcePtr> distinct;

    ResourcePtr make(ParameterType::value_type type, std::mt19937& random)
    {
        lumf::resource::FloatTexture image(side, side, 1, channels);
        std::uniform_real_distribution<float> uniform(0.0f, 1.0f);
        float* values = image.getData();
        for (std::uint64_t i = 0; i < side * side * channels; ++i)
            values[i] = uniform(random);
        auto levels = boost::make_shared<lumf::resource::LevelList>();
        levels->push_back(std::move(image));
        ResourcePtr resource
            = lumf::resource::makeResource(1, lumf::RepresentationParameterType(type));
        resource->addComponent(levels, {}, {});
        resource->widthMM = 100.0;
        resource->heightMM = 100.0;
        distinct.push_back(resource);
        return resource;
    }
};

std::unique_ptr<LumfResourceItem> product(const ResourcePtr& a, const ResourcePtr& b)
{
    auto item = std::make_unique<LumfResourceItem>(
        lumf::ResourceOperatorType(::ResourceOperatorTypeBase::Mul));
    item->addChild(LumfResourceItem::create(a));
    item->addChild(LumfResourceItem::create(b));
    return item;
}

std::unique_ptr<LumfRepresentationItem> model(int itemType, const wchar_t* name)
{
    auto item = std::make_unique<LumfRepresentationItem>(itemType);
    item->setStringParameter("Model", std::wstring(name));
    return item;
}

/// An SVBRDF whose colours are products of two textures each and whose
/// diffuse and specular normal are one resource: eight leaves, seven
/// distinct textures.
std::unique_ptr<LumfRepresentationItem> makeSvbrdf(Textures& textures)
{
    std::mt19937 random(30);
    const ResourcePtr normal = textures.make(ParameterType::Normal, random);

    auto diffuse = model(Type::LambertDiffuseModel, L"Lambert");
    diffuse->setResourceItem(lumf::DiffuseColor,
        product(textures.make(ParameterType::Color, random),
            textures.make(ParameterType::Color, random)));
    diffuse->setResourceItem(lumf::DiffuseNormal, LumfResourceItem::create(normal));

    auto specular = model(Type::SpecularModel, L"GGX");
    specular->setResourceItem(lumf::SpecularColor,
        product(textures.make(ParameterType::Color, random),
            textures.make(ParameterType::Color, random)));
    specular->setResourceItem(lumf::SpecularNormal, LumfResourceItem::create(normal));
    specular->setResourceItem(
        lumf::SpecularLobes, LumfResourceItem::create(textures.make(ParameterType::Lobe, random)));
    specular->setResourceItem(lumf::SpecularFresnel,
        LumfResourceItem::create(textures.make(ParameterType::Fresnel, random)));

    auto svbrdf = std::make_unique<LumfRepresentationItem>(Type::Svbrdf);
    svbrdf->addSubItem(std::move(diffuse));
    svbrdf->addSubItem(std::move(specular));
    return svbrdf;
}

using FileWriter = std::function<bool(const std::string&)>;

/// Seconds of one run of `write` into the fresh file `path`, which is removed
/// afterwards, outside the timing; negative when the write fails.
double timeFreshFile(const std::filesystem::path& path, const FileWriter& write)
{
    bool ok = true;
    const double seconds = ov::bench::bestSeconds(1, [&] { ok = write(path.string()); });
    std::filesystem::remove(path);
    return ok ? seconds : -1.0;
}

struct Timings {
    double ours = std::numeric_limits<double>::infinity();
    double peer = std::numeric_limits<double>::infinity();
};

/// The best of `repetitions` runs of each writer. The two take turns going
/// first, so that the load of the shared machine and the write-back of the
/// previous run's file fall on both alike. Negative for a writer that failed.
Timings bestOfFreshFiles(
    const std::filesystem::path& folder, const FileWriter& ours, const FileWriter& peer)
{
    Timings best;
    for (int run = 0; run < repetitions; ++run) {
        const auto timeOurs
            = [&] { best.ours = std::min(best.ours, timeFreshFile(folder / "ours.lumf", ours)); };
        const auto timePeer
            = [&] { best.peer = std::min(best.peer, timeFreshFile(folder / "peer.h5", peer)); };
        if (run % 2 == 0) {
            timePeer();
            timeOurs();
        } else {
            timeOurs();
            timePeer();
        }
    }
    return best;
}

bool saveMaterial(LumfMaterialItem& material, const std::string& path)
{
    // Each save starts as the first save of a new item: no locations, no
    // representation index.
    lumf::resource::clearResourceLocations(&material);
    material.getRepresentation(0)->setIndex(-1);
    lumf::LumfFile file(path, true, false, false);
    return file.isOpen()
        && material.writeToFile(&file, materialName, freshLocationsWriteMode, false, {}, nullptr);
}

/// The seven textures as the node layer stores an image of this size.
bool writeRaw(const Textures& textures, const std::string& path)
{
    const hid_t access = H5Pcreate(H5P_FILE_ACCESS);
    H5Pset_libver_bounds(access, H5F_LIBVER_V18, H5F_LIBVER_V18);
    const hid_t file = H5Fcreate(path.c_str(), H5F_ACC_TRUNC, H5P_DEFAULT, access);
    H5Pclose(access);
    if (file < 0)
        return false;
    const std::array<hsize_t, 3> dims { side, side, channels };
    bool ok = true;
    for (std::size_t i = 0; i < textures.distinct.size(); ++i) {
        const hid_t creation = H5Pcreate(H5P_DATASET_CREATE);
        H5Pset_shuffle(creation);
        H5Pset_deflate(creation, 1);
        H5Pset_chunk(creation, 3, dims.data());
        H5Pset_fill_time(creation, H5D_FILL_TIME_ALLOC);
        const hid_t space = H5Screate_simple(3, dims.data(), nullptr);
        const hid_t dataset = H5Dcreate2(file, ("texture" + std::to_string(i)).c_str(),
            H5T_NATIVE_FLOAT, space, H5P_DEFAULT, creation, H5P_DEFAULT);
        const float* values = textures.distinct[i]->components.front()->front().getData();
        ok = dataset >= 0
            && H5Dwrite(dataset, H5T_NATIVE_FLOAT, H5S_ALL, H5S_ALL, H5P_DEFAULT, values) >= 0
            && ok;
        if (dataset >= 0)
            H5Dclose(dataset);
        H5Sclose(space);
        H5Pclose(creation);
    }
    return H5Fclose(file) >= 0 && ok;
}

/// Image datasets (2048 x 2048 x 3) as `h5ls -r` lists them; -1 without h5ls.
int countImagesWithH5ls(const std::filesystem::path& path)
{
    FILE* pipe = ::popen(("h5ls -r '" + path.string() + "' 2>/dev/null").c_str(), "r");
    if (!pipe)
        return -1;
    const std::string shape = "Dataset {" + std::to_string(side) + ", " + std::to_string(side)
        + ", " + std::to_string(channels) + "}";
    int count = 0;
    std::array<char, 4096> line {};
    while (std::fgets(line.data(), int(line.size()), pipe))
        if (std::string(line.data()).find(shape) != std::string::npos)
            ++count;
    return ::pclose(pipe) == 0 ? count : -1;
}

herr_t countImageDataset(hid_t group, const char* name, const H5L_info_t* info, void* data)
{
    if (info->type != H5L_TYPE_HARD)
        return 0;
    const hid_t object = H5Oopen(group, name, H5P_DEFAULT);
    if (object < 0)
        return 0;
    if (H5Iget_type(object) == H5I_DATASET) {
        const hid_t space = H5Dget_space(object);
        std::array<hsize_t, 3> dims {};
        if (H5Sget_simple_extent_ndims(space) == 3) {
            H5Sget_simple_extent_dims(space, dims.data(), nullptr);
            if (dims == std::array<hsize_t, 3> { side, side, channels })
                ++*static_cast<int*>(data);
        }
        H5Sclose(space);
    }
    H5Oclose(object);
    return 0;
}

/// Image datasets (2048 x 2048 x 3) reached by walking every link of the file.
int countImagesWithHdf5(const std::filesystem::path& path)
{
    const hid_t file = H5Fopen(path.c_str(), H5F_ACC_RDONLY, H5P_DEFAULT);
    if (file < 0)
        return -1;
    int count = 0;
    if (H5Lvisit(file, H5_INDEX_NAME, H5_ITER_NATIVE, countImageDataset, &count) < 0)
        count = -1;
    H5Fclose(file);
    return count;
}

} // namespace

int main()
{
    std::string pattern
        = (std::filesystem::temp_directory_path() / "lumf-material-write-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) {
        std::perror("mkdtemp");
        return 1;
    }
    const std::filesystem::path folder = pattern;

    Textures textures;
    LumfMaterialItem material(materialName);
    material.addRepresentation(makeSvbrdf(textures));

    const Timings best = bestOfFreshFiles(
        folder, [&](const std::string& path) { return saveMaterial(material, path); },
        [&](const std::string& path) { return writeRaw(textures, path); });
    const double ours = best.ours;
    const double peer = best.peer;

    // One more save, kept for the count.
    const std::filesystem::path saved = folder / "saved.lumf";
    const bool savedOk = saveMaterial(material, saved.string());
    const int expected = int(textures.distinct.size());
    const int listed = savedOk ? countImagesWithH5ls(saved) : -1;
    const int walked = savedOk ? countImagesWithHdf5(saved) : -1;
    std::filesystem::remove_all(folder);

    if (ours < 0 || peer < 0 || !savedOk) {
        std::fprintf(stderr, "a write failed (ours %s, peer %s)\n",
            ours < 0 || !savedOk ? "failed" : "ok", peer < 0 ? "failed" : "ok");
        return 1;
    }
    std::printf("%-64s ours %8.4f s  peer %8.4f s  ratio %6.2f\n",
        "writeToFile, 8 leaves of 2048^2 x 3 floats vs H5Dwrite of the 7 distinct", ours, peer,
        ours / peer);
    std::printf("image datasets in the saved file: expected %d, h5ls -r %s, HDF5 walk %d\n",
        expected, listed < 0 ? "n/a" : std::to_string(listed).c_str(), walked);
    return listed == expected || (listed < 0 && walked == expected) ? 0 : 2;
}
