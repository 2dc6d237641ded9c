#pragma once

// Reading the menus and answering the dialogs that the objects list runs
// modally: a timer looks for them while the call that opened them waits.

#include "../../../Libraries/View/tests/ViewTestTools.h"

namespace ObjectsListTesting {

using ViewTestTools::answerNextModal;
using ViewTestTools::readMenu;
using ViewTestTools::ShownMenu;

} // namespace ObjectsListTesting
