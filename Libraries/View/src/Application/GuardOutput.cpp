/*
 * Writes the guard's console lines, supplying the closing bracket that callers leave open in their
 * text.
 */
#include "GuardOutput.h"

#include <Libraries/View/Helpers/TextConversions.h>

#include <iostream>

namespace Libraries::View::Application {

void printGuardLine(const char* text, const QString& detail)
{
    std::cout << text << Helpers::toUtf8String(detail) << ")" << std::endl;
}

} // namespace Libraries::View::Application
