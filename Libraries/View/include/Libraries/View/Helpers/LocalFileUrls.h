#pragma once

#include <filesystem>

class QUrl;

namespace Libraries::View::Helpers {

/// The "file:" address of a local file with the name's own bytes
/// percent-encoded, so that a name that is not UTF-8 reaches the desktop
/// unchanged (QUrl::fromLocalFile would need it as a QString, which loses
/// such bytes). "#" and "%" of a name are encoded, not read as URL syntax;
/// a relative path is taken from the working folder.
QUrl localFileUrl(const std::filesystem::path& path);

/// The local file a "file:" address names (a dropped file), read from its
/// percent-encoded bytes: a name that is not UTF-8 comes through unchanged,
/// where QUrl::toLocalFile would lose it. Empty for any other address.
std::filesystem::path localFilePath(const QUrl& url);

} // namespace Libraries::View::Helpers
