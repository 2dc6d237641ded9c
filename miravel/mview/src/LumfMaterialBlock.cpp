// The file-backed material's scene-file block: the material embeds its whole
// material file, so that a scene file stands on its own.

#include <miravel/mview/LumfMaterial.h>
#include <miravel/mview/SceneFileBlocks.h>

#include <miravel/utils/Progress.h>

#include <lumf/LumfFile.h>
#include <lumf/resource/LumfMaterialItem.h>

#include <ov/base/Error.h>
#include <ov/base/StringConversion.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cwctype>
#include <istream>
#include <optional>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

namespace MIRAVEL::mview {

namespace {

using Error = ov::ErrorOf<std::runtime_error>;

constexpr std::uint32_t kLumfBlockVersion = 1;
// Base blocks from this version on are followed by the name and the index.
constexpr std::uint32_t kBaseVersionWithName = 4;
constexpr std::uint64_t kMaxEmbeddedBytes = std::uint64_t(16) << 30;
// The write mode the scene saver hands to the material item's writer.
constexpr int kResourceWriteMode = 1;
// Leaves room for the unique suffixes of our file and of the material
// file's own staging file within a file name of 255 bytes.
constexpr std::size_t kMaxTemporaryNameBytes = 200;

bool isReserved(wchar_t c)
{
    return c < 32 || std::wstring_view(L"<>:\"/\\|*?").find(c) != std::wstring_view::npos;
}

/// No reserved character, and in plain ASCII (other characters as "_") not
/// empty, not beginning or ending with a space and not ending with a dot.
bool isAcceptable(const std::wstring& candidate)
{
    if (std::any_of(candidate.begin(), candidate.end(), isReserved))
        return false;
    const std::string ascii = ov::to_plain_ascii_string(candidate, '_');
    return !ascii.empty() && ascii.front() != ' ' && ascii.back() != ' ' && ascii.back() != '.';
}

std::wstring withoutReservedCharacters(const std::wstring& name)
{
    std::wstring rest;
    std::copy_if(name.begin(), name.end(), std::back_inserter(rest),
        [](wchar_t c) { return !isReserved(c); });
    const auto isSpace = [](wchar_t c) { return std::iswspace(static_cast<wint_t>(c)) != 0; };
    const auto first = std::find_if_not(rest.begin(), rest.end(), isSpace);
    const auto last = std::find_if_not(rest.rbegin(), rest.rend(), isSpace).base();
    rest = first < last ? std::wstring(first, last) : std::wstring();
    while (!rest.empty() && (rest.back() == L' ' || rest.back() == L'.'))
        rest.pop_back();
    return rest;
}

/// The first `bytes` bytes of the UTF-8 text, not cutting a character.
std::string utf8Prefix(const std::string& text, std::size_t bytes)
{
    if (text.size() <= bytes)
        return text;
    while (bytes > 0 && (static_cast<unsigned char>(text[bytes]) & 0xC0) == 0x80)
        --bytes;
    return text.substr(0, bytes);
}

/// A file of our own beside `prefix`, named by it and a random suffix,
/// created exclusively and readable by us alone, so that nothing planted
/// in the shared temporary folder can be written through or read from;
/// removed again when the object goes. Nothing else is ever removed.
class PrivateTemporaryFile {
public:
    explicit PrivateTemporaryFile(const std::filesystem::path& prefix)
    {
        std::string pattern = (prefix.parent_path()
            / utf8Prefix(prefix.filename().string(), kMaxTemporaryNameBytes))
                                  .string();
        pattern += "XXXXXX";
        const int descriptor = ::mkostemp(pattern.data(), O_CLOEXEC);
        if (descriptor < 0)
            throw Error("temporary file could not be created");
        ::close(descriptor);
        m_path = pattern;
    }
    ~PrivateTemporaryFile() { ::unlink(m_path.c_str()); }
    PrivateTemporaryFile(const PrivateTemporaryFile&) = delete;
    PrivateTemporaryFile& operator=(const PrivateTemporaryFile&) = delete;

    const std::filesystem::path& path() const { return m_path; }

private:
    std::filesystem::path m_path;
};

/// The whole file, read through a descriptor that refuses links; nullopt
/// when it cannot be read.
std::optional<std::vector<char>> readWholeFile(
    const std::filesystem::path& path, const std::string& materialName)
{
    const int descriptor = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (descriptor < 0)
        return std::nullopt;
    struct Closer {
        int descriptor;
        ~Closer() { ::close(descriptor); }
    } closer { descriptor };
    struct stat status { };
    if (::fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode))
        return std::nullopt;
    const auto size = static_cast<std::uint64_t>(status.st_size);
    if (size > kMaxEmbeddedBytes)
        throw Error("Material " + materialName + " is too large to be embedded into scene file!");
    std::vector<char> bytes(size);
    for (std::uint64_t done = 0; done < size;) {
        const ssize_t read = ::read(descriptor, bytes.data() + done, size - done);
        if (read <= 0)
            return std::nullopt;
        done += static_cast<std::uint64_t>(read);
    }
    return bytes;
}

/// The bytes of a material file holding the item under its name, written
/// through a temporary file that is gone when this returns or throws.
std::vector<char> materialFileBytes(
    const LumfMaterial::LumfItemSource& source, const std::string& materialName)
{
    const std::string name = source.getMaterialName();
    const PrivateTemporaryFile temporary(
        LumfMaterial::makeTemporaryPath(ov::utf8_to_wstring(name)));
    bool written = false;
    try {
        lumf::LumfFile file(temporary.path(), true, false, false);
        const auto& item = source.getMaterialItem();
        written = file.isOpen() && item
            && item->writeToFile(&file, name, kResourceWriteMode, false, {}, nullptr);
        written = file.close() && written;
    } catch (const std::exception& error) {
        // The material file's own errors, under the message of this step.
        throw Error("Saving material " + materialName + " failed! " + error.what());
    }
    if (!written)
        throw Error("Saving material " + materialName + " failed!");
    std::optional<std::vector<char>> bytes = readWholeFile(temporary.path(), materialName);
    if (!bytes)
        throw Error("Saving material " + materialName + " failed (temporary file cannot be read)!");
    return std::move(*bytes);
}

/// A sub-range of the caller's progress, or none without a listener.
std::optional<utils::SubProgressListenerProxy> part(
    utils::ProgressListener* progress, double start, double end)
{
    std::optional<utils::SubProgressListenerProxy> proxy;
    if (progress)
        proxy.emplace(progress, start, end);
    return proxy;
}

utils::ProgressListener* listenerOf(std::optional<utils::SubProgressListenerProxy>& proxy)
{
    return proxy ? &*proxy : nullptr;
}

} // namespace

std::filesystem::path LumfMaterial::makeTemporaryPath(const std::wstring& materialName)
{
    // Paths are made from UTF-8, which does not depend on the locale.
    const auto stem = [](const std::wstring& name) {
        return ov::utf8_to_wstring(
            std::filesystem::path(ov::wstring_to_utf8(name)).stem().string());
    };
    std::wstring candidate = L"tmp_" + materialName;
    if (!isAcceptable(candidate))
        candidate = L"tmp_" + stem(materialName);
    if (!isAcceptable(candidate)) {
        candidate = L"tmp_" + withoutReservedCharacters(materialName);
        if (!isAcceptable(candidate))
            throw Error("temporary file could not be created");
    }
    std::filesystem::path folder;
    try {
        folder = std::filesystem::temp_directory_path();
    } catch (const std::filesystem::filesystem_error& error) {
        throw Error(std::string("temporary file could not be created: ") + error.what());
    }
    return folder / ov::wstring_to_utf8(candidate);
}

void LumfMaterial::write(std::ostream& stream, utils::ProgressListener* progress)
{
    const std::string name = ov::to_plain_ascii_string(getName(), '?');
    if (!m_source)
        throw Error("Material " + name + " cannot be saved (no source available)!");
    {
        auto base = part(progress, 0.0, 0.01);
        Material::write(stream, listenerOf(base));
    }
    auto rest = part(progress, 0.01, 1.0);
    SceneFile::writeValue(stream, kLumfBlockVersion);
    SceneFile::writeNarrowString(stream, m_source->getMaterialName());
    SceneFile::writeValue(stream, static_cast<std::uint32_t>(m_source->getRepresentationIndex()));

    std::vector<char> madeBytes;
    const std::vector<char>* bytes = &madeBytes;
    if (const auto* blob = dynamic_cast<const LumfBlobSource*>(m_source.get()))
        bytes = &blob->getBytes();
    else if (const auto* item = dynamic_cast<const LumfItemSource*>(m_source.get()))
        madeBytes = materialFileBytes(*item, name);
    if (bytes->empty())
        throw Error("Material " + name + " cannot be saved (invalid source)!");
    // A block the reader would refuse is not written either.
    if (bytes->size() > kMaxEmbeddedBytes)
        throw Error("Material " + name + " is too large to be embedded into scene file!");
    if (rest)
        rest->setProgress(0.5);
    SceneFile::writeValue(stream, static_cast<std::uint64_t>(bytes->size()));
    SceneFile::writeCompressedBlock(stream, bytes->data(), bytes->size());
    if (rest)
        rest->setProgress(1.0);
}

void LumfMaterial::read(
    std::istream& stream, utils::ProgressListener* progress, bool skipData, int options)
{
    // Older base blocks carry no name of their own for the embedded
    // material: their display name is it, as stored.
    const std::istream::pos_type start = stream.tellg();
    if (start == std::istream::pos_type(-1))
        throw Error("IO error");
    const auto baseVersion = SceneFile::readValue<std::uint32_t>(stream);
    std::string materialName;
    if (baseVersion < kBaseVersionWithName)
        materialName = SceneFile::readNarrowString(stream);
    if (!stream.seekg(start))
        throw Error("IO error");
    {
        auto base = part(progress, 0.0, 0.01);
        Material::read(stream, listenerOf(base), skipData, options);
    }
    auto rest = part(progress, 0.01, 1.0);
    int representationIndex = -1;
    if (baseVersion >= kBaseVersionWithName) {
        if (SceneFile::readValue<std::uint32_t>(stream) > kLumfBlockVersion)
            throw Error("Unsupported Lumf material version in mvs file");
        materialName = SceneFile::readNarrowString(stream);
        representationIndex = static_cast<int>(SceneFile::readValue<std::uint32_t>(stream));
    }
    const auto byteCount = SceneFile::readValue<std::uint64_t>(stream);
    if (byteCount == 0 || byteCount > kMaxEmbeddedBytes)
        throw Error("Scenefile corrupt: Invalid block size while reading Lumf material.");
    SceneFile::checkedByteCount(stream, { byteCount }, true);
    std::vector<char> bytes(byteCount, 0);
    SceneFile::readCompressedBlock(stream, bytes.data(), byteCount);
    if (rest)
        rest->setProgress(0.333);
    {
        const lumf::LumfFile file(bytes.data(), bytes.size(), true);
        auto* node = findRepresentation(file, materialName, representationIndex);
        if (const auto item = makeMaterialItem(node))
            prepareDecodingFromItem(item->getRepresentation(0), progress, options != 0);
        else
            prepareDecoding(node, progress);
    }
    m_source = std::make_shared<const LumfBlobSource>(
        std::move(bytes), materialName, representationIndex, std::wstring());
    if (rest)
        rest->setProgress(0.666);
}

} // namespace MIRAVEL::mview
