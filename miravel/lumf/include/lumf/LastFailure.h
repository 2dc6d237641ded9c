#pragma once

#include <string>

namespace lumf {

/// Why the last call of this thread that reports failure by false, an empty
/// result or a closed file failed: opening a LumfFile (the text the error
/// log shows after the file's name, such as "File could not be opened (object
/// "/" in file ...)" or a refused version) and reading a texture from a data
/// node (what was refused, the value found and the limit). Cleared when such
/// a call starts; left empty by one that succeeds. A LumfFile `close` that
/// returns false sets it as well, to the reason the save failed, and so does
/// a read of a node's data or texts that returns false: what the reader
/// refused, or HDF5's reason, with the dataset named (such a read clears
/// nothing, and a dataset that is absent keeps no reason).
std::string getLastFailure();

} // namespace lumf
