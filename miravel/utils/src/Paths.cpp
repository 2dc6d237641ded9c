/*
 * Compares, classifies and normalises paths, finds the translated variant of a file and checks a
 * stream for a signature. The functions keep no state, but several of them ask the file system, so
 * their answers hold only for that moment. Splitting a path normalises it first, while the
 * comparison that ignores case works on the text of the elements alone. File system errors turn
 * into a fallback answer instead of an exception.
 */
#include <miravel/utils/Paths.h>

#include <ov/base/PathText.h>

#include <sys/stat.h>

#include <algorithm>
#include <locale>

namespace MIRAVEL::utils {

namespace {

// Upper-cases one character at a time by the program's global locale; texts of different length
// are unequal, and the size test also keeps std::equal within b.
bool equalIgnoringCase(const std::wstring& a, const std::wstring& b)
{
    const std::locale locale;
    return a.size() == b.size()
        && std::equal(a.begin(), a.end(), b.begin(), [&locale](wchar_t x, wchar_t y) {
               return std::toupper(x, locale) == std::toupper(y, locale);
           });
}

// lstat looks at a link itself, so a dangling link still counts as inspectable.
bool canInspect(const std::filesystem::path& path)
{
    struct stat status { };
    return ::lstat(path.c_str(), &status) == 0;
}

std::vector<std::string> splitAt(const std::string& text, char separator)
{
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = text.find(separator, start);
        // Without a further separator end is npos, and substr cuts the huge length at the end of
        // the text; "a__b" gives "a", "" and "b".
        parts.push_back(text.substr(start, end - start));
        if (end == std::string::npos)
            return parts;
        start = end + 1;
    }
}

/// A tag names one folder level or one part of a file name: a tag with a
/// separator or a dot element would lead out of the page's folder.
bool isPlainTag(const std::string& tag)
{
    return tag != "." && tag != ".." && tag.find('/') == std::string::npos
        && tag.find('\0') == std::string::npos;
}

bool existsQuietly(const std::filesystem::path& path)
{
    std::error_code ignored;
    return std::filesystem::exists(path, ignored);
}

} // namespace

// Elements decide, not the raw text: "a//b" equals "a/b", but "a/b/" has an additional empty
// element and does not.
bool isSamePathIgnoringCase(const std::filesystem::path& a, const std::filesystem::path& b)
{
    const std::vector<std::filesystem::path> left(a.begin(), a.end());
    const std::vector<std::filesystem::path> right(b.begin(), b.end());
    if (left.size() != right.size())
        return false;
    for (std::size_t i = 0; i < left.size(); ++i)
        if (!equalIgnoringCase(ov::path_to_wstring(left[i]), ov::path_to_wstring(right[i])))
            return false;
    return true;
}

bool isHiddenFile(const std::filesystem::path& path)
{
    if (!canInspect(path))
        return true;
    const std::string name = path.filename().string();
    return !name.empty() && name[0] == '.' && name != "." && name != "..";
}

bool isSystemFile(const std::filesystem::path& path)
{
    return !canInspect(path);
}

std::filesystem::path absoluteNormalizedPath(const std::filesystem::path& path)
{
    // Only an existing absolute path gets its links resolved; a relative one stays relative, and
    // "a/b/" merely becomes "a/b".
    if (path.is_absolute()) {
        std::error_code error;
        std::filesystem::path canonical = std::filesystem::canonical(path, error);
        if (!error)
            return canonical;
    }
    // "a/b/." and "a/b/" both end in an empty or "." element.
    if (path.filename() == "." || (path.has_relative_path() && path.filename().empty()))
        return path.parent_path();
    return path;
}

std::vector<std::filesystem::path> splitPath(const std::filesystem::path& path)
{
    const std::filesystem::path normalized = absoluteNormalizedPath(path);
    std::vector<std::filesystem::path> elements;
    for (const std::filesystem::path& element : normalized)
        if (!element.empty())
            elements.push_back(element);
    return elements;
}

std::filesystem::path findLocalizedFile(
    const std::filesystem::path& path, const std::string& language, const std::string& separator)
{
    const std::vector<std::string> tags = splitAt(language, '_');
    if (!std::all_of(tags.begin(), tags.end(), isPlainTag))
        return path;
    const std::filesystem::path folder = path.parent_path();
    // The most specific name is tried first: for "page.txt", "en_US" and separator "_" that is
    // page_en_US.txt, page_en.txt, then en/US/page.txt and en/page.txt.
    for (std::size_t k = tags.size(); k >= 1; --k) {
        std::string stem = path.stem().string();
        for (std::size_t i = 0; i < k; ++i)
            stem += separator + tags[i];
        const std::filesystem::path candidate = folder / (stem + path.extension().string());
        if (existsQuietly(candidate))
            return candidate;
    }
    for (std::size_t k = tags.size(); k >= 1; --k) {
        std::filesystem::path candidate = folder;
        for (std::size_t i = 0; i < k; ++i)
            candidate /= tags[i];
        candidate /= path.filename();
        if (existsQuietly(candidate))
            return candidate;
    }
    return path;
}

// After a match the stream stands behind the signature, after a mismatch where it began;
// signatures of 255 bytes or more are refused unread.
bool readSignature(std::istream& stream, const std::string& signature)
{
    if (signature.size() >= 255)
        return false;
    std::string read(signature.size(), '\0');
    stream.read(read.data(), static_cast<std::streamsize>(read.size()));
    if (stream.fail() || stream.bad())
        return false;
    if (read == signature)
        return true;
    stream.seekg(-static_cast<std::streamoff>(signature.size()), std::ios::cur);
    return false;
}

} // namespace MIRAVEL::utils
