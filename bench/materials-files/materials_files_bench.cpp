// Reading material files and definition files, as ratios (ours / bare):
//   listing 200 files with previews of 512, 256 and 128 pixels as the folder
//   loaders do (open, select, descriptor with thumbnails, metadata and
//   approval)                  vs   HDF5 C calls reading the same datasets
//   the first load of a 200 KB definition file (read, parse, build the set)
//                              vs   a bare validating-off DOM parse of it
// Warm cache: each side runs once before it is timed. Build Release to read
// the ratios; the target is 3 or less for both.
#include <Libraries/Materials/Files/LumfMaterialHandler.h>
#include <Libraries/Materials/MetaData/DefinitionFolders.h>
#include <Libraries/Materials/MetaData/LumfMetaDataDefinitions.h>
#include <Libraries/Materials/MetaData/LumfMetaDataDefinitionsReader.h>

#include <lumf/LumfFile.h>
#include <lumf/node/CollectionNodes.h>
#include <lumf/node/MaterialNodes.h>
#include <lumf/node/PreviewImageEnumeration.h>
#include <lumf/node/RepresentationNodes.h>
#include <lumf/node/ResourceNodes.h>
#include <lumf/preview/RepresentationPreviews.h>

#include <ov/image/Image.h>

#include <BenchTiming.h>

#include <QCoreApplication>
#include <QStandardPaths>
#include <QVariant>

#include <hdf5.h>
#include <xercesc/framework/MemBufInputSource.hpp>
#include <xercesc/parsers/XercesDOMParser.hpp>
#include <xercesc/util/PlatformUtils.hpp>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr int fileCount = 200;
const std::vector<std::uint64_t> previewSides = { 512, 256, 128 };

volatile std::size_t g_sink = 0;

void report(const char* what, double ours, double bare)
{
    std::printf("%-52s ours %9.4f s  bare %9.4f s  ratio %6.2f\n", what, ours, bare, ours / bare);
}

/// A file of one material whose representation stores one mip map preview.
void writeMaterialFile(const std::filesystem::path& path, float shade)
{
    lumf::LumfFile file(path, true, false, false);
    file.setCompressionLevel(1);
    auto* material = dynamic_cast<lumf::LumfMaterialNode*>(file.getMaterialsNode(true)->createChild(
        "M", lumf::LumfMaterialNode::staticTypeKey(), false));
    auto* representation = material->getRepresentationsNode(true)->createChild(
        "0", lumf::LumfVolumetricRepresentationNode::staticTypeKey(), false);
    auto* collection = representation->createChild(
        "com.orvane.PreviewImages", lumf::PreviewImageCollection::staticTypeKey(), true);
    auto* mipMap = dynamic_cast<lumf::LumfMipMapNode*>(
        collection->createChild("default", lumf::LumfMipMapNode::staticTypeKey(), false));
    for (const std::uint64_t side : previewSides) {
        ov::Image<float> image(side, side, 1, 3);
        for (std::size_t i = 0; i < side * side * 3; ++i)
            image.getData()[i] = shade + 0.001f * static_cast<float>(i % 97);
        mipMap->appendLevel()->writeImage(image, false, false);
    }
    file.close();
}

/// The datasets the handler reads for its thumbnails (levels of 100 to 256
/// pixels), read with plain HDF5 calls.
std::size_t readBare(const std::filesystem::path& path, std::vector<float>& buffer)
{
    const hid_t file = H5Fopen(path.c_str(), H5F_ACC_RDONLY, H5P_DEFAULT);
    std::size_t read = 0;
    for (const char* level : { "1", "2" }) {
        const std::string name = std::string("/com.orvane.Materials/M/com.orvane.Representations/0/"
                                             "com.orvane.PreviewImages/default/")
            + level + "/Data";
        const hid_t dataset = H5Dopen2(file, name.c_str(), H5P_DEFAULT);
        const hid_t space = H5Dget_space(dataset);
        const auto count = static_cast<std::size_t>(H5Sget_simple_extent_npoints(space));
        buffer.resize(count);
        H5Dread(dataset, H5T_NATIVE_FLOAT, H5S_ALL, H5S_ALL, H5P_DEFAULT, buffer.data());
        read += count;
        H5Sclose(space);
        H5Dclose(dataset);
    }
    H5Fclose(file);
    return read;
}

/// About 200 KB of groups and typed properties with enumeration values and
/// a dependency per group.
std::string definitionDocument()
{
    std::ostringstream xml;
    xml << R"(<?xml version="1.0" encoding="UTF-8"?>)"
        << "\n<LumfMetaDataDefinitions ID=\"B\" DisplayName=\"Bench\" "
           "LumfNode=\"Bench\">\n<Properties>\n";
    int group = 0;
    while (xml.tellp() < 195 * 1024) {
        const std::string g = std::to_string(group++);
        xml << "<Group ID=\"G" << g << "\" DisplayName=\"Group " << g << "\" LumfNode=\"Meta/G" << g
            << "\">\n"
            << "  <Property ID=\"B" << g
            << "\" DataType=\"Boolean\" LumfProperty=\"b\" DefaultValue=\"Yes\"/>\n"
            << "  <Property ID=\"I" << g
            << "\" DataType=\"Integer\" MinValue=\"0\" MaxValue=\"100\" LumfProperty=\"i\"/>\n"
            << "  <Property ID=\"D" << g
            << "\" DataType=\"Decimal\" Decimals=\"3\" LumfProperty=\"d\"/>\n"
            << "  <Property ID=\"S" << g
            << "\" DisplayName=\"Text\" Description=\"Some text\" LumfProperty=\"s\"/>\n"
            << "  <Property ID=\"E" << g
            << "\" DataType=\"Enumeration\" DefaultValue=\"v1\" LumfProperty=\"e\">\n";
        for (int v = 0; v < 5; ++v)
            xml << "    <Value DisplayName=\"Value " << v << "\" LumfValue=\"v" << v << "\"/>\n";
        xml << "  </Property>\n</Group>\n";
    }
    xml << "</Properties>\n<Dependencies>\n";
    for (int g = 0; g < group; ++g) {
        xml << "<Dependency SourceID=\"B" << g
            << "\"><SourceValue LumfValue=\"True\"><Property ID=\"I" << g
            << "\" Visible=\"No\"/></SourceValue></Dependency>\n";
    }
    xml << "</Dependencies>\n</LumfMetaDataDefinitions>\n";
    return xml.str();
}

std::size_t parseBare(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    const std::string text = content.str();
    xercesc::XercesDOMParser parser;
    parser.setDoNamespaces(true);
    xercesc::MemBufInputSource source(
        reinterpret_cast<const XMLByte*>(text.data()), text.size(), "definitions", false);
    parser.parse(source);
    return parser.getDocument() ? text.size() : 0;
}

} // namespace

int main(int argc, char** argv)
{
    QStandardPaths::setTestModeEnabled(true);
    QCoreApplication application(argc, argv);
    const auto scratch = std::filesystem::temp_directory_path()
        / ("materials-files-bench-" + std::to_string(std::random_device {}()));
    application.setProperty("DataRootPath", QString::fromStdString(scratch.string()));
    const auto materials = scratch / "materials";
    std::filesystem::create_directories(materials);
    for (int i = 0; i < fileCount; ++i)
        writeMaterialFile(
            materials / ("m" + std::to_string(i) + ".lumf"), static_cast<float>(i) / fileCount);

    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(materials))
        files.push_back(entry.path());
    const auto listing = [&files] {
        for (const auto& path : files) {
            Libraries::Materials::Files::LumfMaterialHandler handler(path, true, true);
            if (handler.isFormatNoLongerSupported() || handler.getNumMaterials() > 1)
                continue;
            if (handler.selectDefaultMaterial(false)) {
                const auto descriptor = handler.createDescriptor();
                const auto thumbnails
                    = descriptor->getThumbnails(Libraries::Materials::Thumbnails::EThumbnailType(
                        Libraries::Materials::Thumbnails::EThumbnailType::Default));
                g_sink = g_sink + (thumbnails ? thumbnails->size() : 0);
            }
        }
    };
    std::vector<float> buffer;
    const auto bare = [&files, &buffer] {
        for (const auto& path : files)
            g_sink = g_sink + readBare(path, buffer);
    };
    listing();
    bare();
    std::printf("thumbnails listed per run: %zu\n", static_cast<std::size_t>(g_sink) % 1000);
    const auto [oursList, bareList] = ov::bench::bestOfAlternating(3, listing, bare);
    report("list 200 files (previews 512, 256, 128)", oursList, bareList);

    const auto definitions = scratch / "Definitions";
    std::filesystem::create_directories(definitions);
    const std::string document = definitionDocument();
    std::ofstream(definitions / "bench.xml", std::ios::binary) << document;
    xercesc::XMLPlatformUtils::Initialize();
    const auto load = [&definitions] {
        Libraries::Materials::MetaData::LumfMetaDataDefinitionsReader reader;
        const auto sets = reader.readFolders({ definitions });
        g_sink = g_sink + sets->size() + reader.getErrors().size();
    };
    const auto parse = [&definitions] { g_sink = g_sink + parseBare(definitions / "bench.xml"); };
    load();
    parse();
    const auto [oursLoad, bareParse] = ov::bench::bestOfAlternating(5, load, parse);
    char what[80];
    std::snprintf(
        what, sizeof what, "first load of a %zu KB definition file", document.size() / 1024);
    report(what, oursLoad, bareParse);
    xercesc::XMLPlatformUtils::Terminate();

    std::error_code ignored;
    std::filesystem::remove_all(scratch, ignored);
    return 0;
}
