#include "Demo/DemoData.h"

#include <exception>
#include <iostream>

// Writes the built-in demo's data root into the folder given as the only
// argument; the build runs it so that the viewer can start on the demo.
int main(int argc, char** argv)
{
    if (argc != 2) {
        std::cerr << "Usage: " << argv[0] << " <data root folder>\n";
        return 2;
    }
    try {
        Vistrel::Demo::writeDataRoot(argv[1]);
    } catch (const std::exception& error) {
        std::cerr << "Cannot write the demo: " << error.what() << '\n';
        return 1;
    }
    return 0;
}
