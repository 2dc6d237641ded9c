#pragma once

#include <lumf/LumfFile.h>
#include <lumf/node/CollectionNodes.h>
#include <lumf/node/ColorSpecNodes.h>

#include "TestTools.h"

#include <H5Tpublic.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace lumf::test {

/// Whether `text` holds `part`.
inline bool contains(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

/// A float dataset of the given shape (one dimension of all values when no
/// shape is given), written as a file from elsewhere might hold it.
inline void writeFloats(LumfBaseNode& node, const std::string& name,
    const std::vector<float>& values, std::vector<std::uint64_t> dims = {})
{
    if (dims.empty())
        dims = { values.size() };
    node.writeData(name, values.data(), H5T_NATIVE_FLOAT, 4, int(dims.size()), dims.data());
}

/// A spectrum array node's content: "Wavelengths" and "Data" with one row of
/// `values` per spectrum.
inline void writeSpectrumArray(
    LumfBaseNode& node, const std::vector<float>& wavelengths, const std::vector<float>& values)
{
    writeFloats(node, "Wavelengths", wavelengths);
    writeFloats(node, "Data", values, { values.size() / wavelengths.size(), wavelengths.size() });
}

/// A fresh material file holding one colour-spec node "spec" in the
/// colour-spec collection, for the colour-spec tests and those built on them.
class ColorSpecFile {
public:
    ColorSpecFile() { open(false); }

    LumfFile& file() { return *m_file; }
    LumfColorSpecNode& spec()
    {
        return *dynamic_cast<LumfColorSpecNode*>(m_file->getNodeByPath(specPath));
    }
    std::string path() const { return (m_folder / "colorspec.lumf").string(); }

    /// Closes the file and opens it again.
    void reopen(bool readOnly)
    {
        m_file.reset();
        open(readOnly);
    }

    /// The members of `group` below the node as dump_h5_group.py prints them
    /// (the file is closed first, then opened again read-only).
    std::string dump(const std::string& group = specPath)
    {
        reopen(true);
        const std::string command = std::string("'") + LUMF_PYTHON + "' '" + LUMF_DUMP_H5_SCRIPT
            + "' '" + path() + "' '" + group + "' 2>&1";
        std::string output;
        if (FILE* pipe = popen(command.c_str(), "r")) {
            char buffer[4096];
            while (const std::size_t read = std::fread(buffer, 1, sizeof buffer, pipe))
                output.append(buffer, read);
            pclose(pipe);
        }
        return output;
    }

    static constexpr const char* specPath = "/com.orvane.ColorSpecs/spec";

private:
    void open(bool readOnly)
    {
        const bool create = !readOnly && !std::filesystem::exists(path());
        m_file = std::make_unique<LumfFile>(path(), create, readOnly, false);
        if (create)
            m_file->getColorSpecsNode(true)->createChild(
                "spec", LumfColorSpecNode::staticTypeKey(), false);
    }

    MIRAVEL::utils::test::ScratchFolder m_folder;
    std::unique_ptr<LumfFile> m_file;
};

} // namespace lumf::test
