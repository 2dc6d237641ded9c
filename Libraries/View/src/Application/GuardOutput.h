#pragma once

#include <QString>

namespace Libraries::View::Application {

/// One diagnostic line of the single-instance guard on standard output,
/// flushed: `text`, then `detail` in the local 8-bit encoding, then ")".
void printGuardLine(const char* text, const QString& detail);

} // namespace Libraries::View::Application
