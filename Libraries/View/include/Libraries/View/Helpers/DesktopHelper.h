#pragma once

#include <QObject>

class QWidget;

namespace boost::filesystem {
class path;
}

namespace Libraries::View::Helpers {

/// Hands files to the desktop. Never instantiated: the class is the
/// translation context of its message.
class DesktopHelper : public QObject {
    Q_OBJECT
public:
    DesktopHelper() = delete;

    /// Opens the file with the desktop's default application; a refusal
    /// shows "The file "<path>" cannot be opened." over the parent.
    static void openFile(QWidget* parent, const boost::filesystem::path& path);
};

} // namespace Libraries::View::Helpers
