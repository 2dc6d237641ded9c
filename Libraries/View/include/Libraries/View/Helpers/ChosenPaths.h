#pragma once

#include <filesystem>
#include <optional>

class QString;
class QWidget;

namespace Libraries::View::Helpers {

/// The path a text from the user interface names: a file dialog's answer, a
/// typed folder, a dropped address. None for a text that shows a name that
/// is not UTF-8 (U+FFFD, see Basics::toPath), which names no file; the name
/// error is shown over `parent` then. Call on the GUI thread.
std::optional<std::filesystem::path> chosenPath(QWidget* parent, const QString& text);

} // namespace Libraries::View::Helpers
