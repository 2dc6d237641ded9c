/*
 * Writes an HTML page that lists the linked libraries with their purpose and licence. The rows
 * come from one constant table, in table order, and the page is assembled in memory before
 * writeTextFile stores it. A library is added or dropped by editing the table alone.
 */
#include "Demo/DemoData.h"

#include "DemoTextFile.h"

#include <sstream>

namespace Vistrel::Demo {

namespace {

// One row of the page. The strings are copied into the HTML unescaped, so an ampersand or angle
// bracket must be written as an entity.
struct Library {
    const char* name;
    const char* use;
    const char* licence;
};

// The libraries the program links, as Debian 12 ships them.
constexpr Library libraries[] = {
    { "Qt 5.15", "windows, widgets, OpenGL contexts, networking, SVG", "GNU LGPL 3.0" },
    { "libQGLViewer", "the interactive 3D view", "GNU GPL 2.0 or 3.0" },
    { "Boost 1.74", "file system, containers, smart pointers", "Boost Software License 1.0" },
    { "Eigen 3.4", "linear algebra", "Mozilla Public License 2.0" },
    { "HDF5 1.10", "material files", "BSD-style HDF5 licence" },
    { "OpenEXR 3.1 and Imath", "high-dynamic-range pictures", "BSD 3-Clause" },
    { "FreeImage", "picture formats", "FreeImage Public License 1.0" },
    { "stb", "picture reading and writing", "MIT or public domain" },
    { "GLEW", "OpenGL entry points", "Modified BSD and MIT" },
    { "zlib", "compressed scene blocks", "zlib licence" },
    { "bzip2", "compressed scene blocks", "bzip2 licence (BSD-style)" },
    { "Xerces-C 3.2", "XML documents", "Apache License 2.0" },
    { "Qhull (reentrant)", "convex hulls", "Qhull licence" },
    { "OpenBLAS", "matrix products", "BSD 3-Clause" },
    { "nanoflann", "nearest-neighbour search", "BSD 2-Clause" },
    { "GNU OpenMP runtime", "parallel loops",
        "GNU GPL 3.0 with the GCC Runtime Library Exception" },
    { "Little CMS 2", "ICC display profiles", "MIT" },
};

} // namespace

// Throws what writeTextFile throws when the page cannot be stored.
void writeLicenses(const std::filesystem::path& path)
{
    std::ostringstream out;
    out << "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\">"
           "<title>Lumf Viewer: licences</title></head>\n<body>\n"
           "<h1>Libraries used by the Lumf Viewer</h1>\n"
           "<table>\n<tr><th>Library</th><th>Used for</th><th>Licence</th></tr>\n";
    // The cells follow the order of the header row above: name, use, licence. A new column needs a
    // change in both places and a new field in Library.
    for (const Library& library : libraries)
        out << "<tr><td>" << library.name << "</td><td>" << library.use << "</td><td>"
            << library.licence << "</td></tr>\n";
    out << "</table>\n<p>The full licence texts are installed with each library under "
           "/usr/share/doc.</p>\n</body></html>\n";
    writeTextFile(path, out.str());
}

} // namespace Vistrel::Demo
