#pragma once

#include <lumf/LumfFile.h>
#include <lumf/loaders/PcaFactorMatrices.h>
#include <lumf/node/RepresentationNodes.h>

#include <miravel/utils/ScatteredDataInterpolator.h>

#include <TestTools.h>

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

// The factorised-BTF material the fixture script writes, and its numpy
// reference: the tests write the cases' factors, tables and synthesis maps
// into a scratch copy through the material-file layer (after damaging them
// where a test wants to), then load decoders from it.

namespace MIRAVEL::decode::test {

/// The case names, by representation index.
inline const char* const kFactorizedBtfCases[]
    = { "dfmf", "dfmf-sqrty", "dpvf", "dpvf-sqrty", "dfmf-synthesis" };

/// Section `name` of the reference; throws std::runtime_error without it.
const std::vector<double>& factorizedBtfSection(const std::string& name);

/// Everything the tests add to a representation of the fixture.
struct CaseData {
    bool perView = false;
    std::uint64_t width = 0;
    std::uint64_t height = 0;
    bool flipped = false;
    std::vector<lumf::PcaFactorMatrices> chunks;
    MIRAVEL::utils::ScatteredDataInterpolator viewLut;
    MIRAVEL::utils::ScatteredDataInterpolator lightLut;
    bool synthesis = false;
    std::vector<std::uint64_t> synthesisShape { 0, 0 };
    std::vector<std::int32_t> synthesisEntries;
    std::map<std::string, std::int32_t> tileCounts;
};

/// The case as the script describes it.
CaseData caseData(const std::string& name);

/// A writable copy of the fixture.
class FactorizedBtfFile {
public:
    FactorizedBtfFile();
    lumf::LumfChunkedDataNode* representation(std::size_t index);
    /// Writes `data` into representation `index`; chunk i of a per-view
    /// case is plane i mod 3 of view i div 3.
    lumf::LumfChunkedDataNode* write(std::size_t index, const CaseData& data);

private:
    MIRAVEL::utils::test::ScratchFolder m_scratch;
    std::filesystem::path m_path;
    std::unique_ptr<lumf::LumfFile> m_file;
};

} // namespace MIRAVEL::decode::test
