/*
 * Reads an XML file that lists environment objects and an origin into a configuration. The public
 * function parses the file and hands the root element to the helpers, which read one entry per
 * Object element and resolve file names against the folder of the XML file. A format error raised
 * by the helpers is thrown again with the path added.
 */
#include <ViewerLibrary/Control/Environments/EnvironmentObjectsConfiguration.h>

#include <Libraries/Basics/Exceptions/Exception.h>
#include <Libraries/Basics/PathText.h>
#include <Libraries/Basics/XML/XmlElement.h>
#include <Libraries/Basics/XML/XmlReader.h>

namespace Libraries::ViewerLibrary::Control::Environments {

namespace {

using Libraries::Basics::XML::XmlElement;

/// A plain join: the text is appended after one separator, so an absolute
/// text stays below the folder and an empty one names the folder.
std::filesystem::path joined(const std::filesystem::path& folder, const std::wstring& text)
{
    if (text.empty())
        return folder;
    // The path operator would drop the folder for an absolute text. Joined as strings, "/data/env"
    // and "/a.obj" give "/data/env//a.obj", which still lies below the folder.
    return std::filesystem::path(folder.native() + "/" + Libraries::Basics::toPath(text).native());
}

EnvironmentObjectEntry readEnvironmentObjectEntry(
    const XmlElement& element, const std::filesystem::path& folder)
{
    EnvironmentObjectEntry entry;
    entry.objectFile = joined(folder, element.getAttribute(L"ObjectFile"));
    entry.textureFile = joined(folder, element.getAttribute(L"TextureFile"));
    entry.brightnessCorrection = element.getDoubleAttribute(L"BrightnessCorrection");
    entry.doubleSided = element.getBoolAttribute(L"DoubleSided");
    return entry;
}

std::array<float, 3> readOrigin(const XmlElement& root)
{
    // The coordinates are read as double and narrowed to float, so digits beyond float precision
    // are lost.
    const auto origin = root.getChildElement(L"Origin", true);
    return { static_cast<float>(origin->getDoubleAttribute(L"X")),
        static_cast<float>(origin->getDoubleAttribute(L"Y")),
        static_cast<float>(origin->getDoubleAttribute(L"Z")) };
}

EnvironmentObjectsConfiguration readEnvironmentObjectEntries(
    const XmlElement& root, const std::filesystem::path& folder)
{
    EnvironmentObjectsConfiguration configuration;
    // Entries keep the order in which the elements are returned. Without any Object element the
    // list is empty, and the origin is read all the same.
    const auto elements = root.getChildElements(L"Object");
    for (const auto& element : *elements)
        configuration.objectEntries.push_back(readEnvironmentObjectEntry(*element, folder));
    configuration.origin = readOrigin(root);
    return configuration;
}

} // namespace

EnvironmentObjectsConfiguration readEnvironmentObjectsConfiguration(
    const std::filesystem::path& path)
{
    Libraries::Basics::XML::XmlReader reader;
    // Stands outside the try block, so whatever the parser throws reaches the caller unchanged.
    reader.parseFile(path);
    const auto root = reader.getRootElement();
    if (!root)
        throw Libraries::Basics::Exceptions::InternalException(L"Invalid XML file");
    // Only format errors are rewritten, and their details are kept. Other exceptions pass through
    // as they are.
    try {
        return readEnvironmentObjectEntries(*root, path.parent_path());
    } catch (const Libraries::Basics::Exceptions::FileFormatException& error) {
        // The element helpers know no file; the user is told which one.
        throw Libraries::Basics::Exceptions::FileFormatException(
            Libraries::Basics::toWString(path), error.details());
    }
}

} // namespace Libraries::ViewerLibrary::Control::Environments
