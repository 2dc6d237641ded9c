#pragma once

#include <QString>

namespace Libraries::View::Application {

/// One diagnostic line of the single-instance guard on standard output,
/// flushed: `text`, then `detail` in UTF-8, then ")".
void printGuardLine(const char* text, const QString& detail);

} // namespace Libraries::View::Application
