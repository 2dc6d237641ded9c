#pragma once

namespace Libraries::View {

/// Registers the widget library's resource tree (":/Libraries/View/...",
/// the common style sheet and its images). Call once before the first
/// widget that uses it; the main window does. Explicit, since a static
/// library would drop a tree that registers itself.
void registerResources();

} // namespace Libraries::View
