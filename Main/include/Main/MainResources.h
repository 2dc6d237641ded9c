#pragma once

namespace Vistrel::View {

/// Registers the program's resource tree (":/Main/..."), which a static
/// library does not register by itself. Safe to call again.
void registerMainResources();

} // namespace Vistrel::View
