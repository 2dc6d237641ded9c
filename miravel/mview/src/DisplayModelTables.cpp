/*
 * Feeds a display model to the tone mapping shader as lookup textures, preprocessor defines and
 * uniforms. uploadLookupTables checks the model and packs its per-cell tables into texture arrays,
 * displayModelDefines writes the matching sizes and switches as shader text, and
 * setProfileUniforms passes the grid range and screen geometry and binds the textures. The three
 * read the same model from m_parameters, so textures and defines agree only when they were made
 * from the same model state.
 */
#include <miravel/mview/DisplayModel.h>
#include <miravel/mview/ToneMapPass.h>

#include <miravel/utils/Texture.h>

#include <GL/glew.h>

#include <algorithm>
#include <new>
#include <sstream>

namespace MIRAVEL::mview {

namespace {

using Image = ov::Image<float>;

// Each pixel's `layers` x 3 components as `layers` layers of three.
Image splitIntoLayers(const Image& source, std::uint64_t layers)
{
    // Channel 3 * k + c goes to component c of layer k: of a 12-channel pixel, channels 6 to 8
    // become layer 2. The source needs at least 3 * layers channels.
    Image layered(source.getWidth(), source.getHeight(), layers, 3);
    for (std::uint64_t y = 0; y < source.getHeight(); ++y)
        for (std::uint64_t x = 0; x < source.getWidth(); ++x)
            for (std::uint64_t k = 0; k < layers; ++k)
                for (std::uint64_t c = 0; c < 3; ++c)
                    layered(x, y, k, c) = source(x, y, 0, 3 * k + c);
    return layered;
}

// Linear filtering blends neighbouring grid cells in x and y, and clamping stops the border cells
// from blending with the opposite side. GL does not filter between the layers of an array, so a
// blend along the layers is left to the shader.
void uploadLinear(GLTexture& texture, unsigned int target, const Image& image)
{
    texture.setMagFilter(GL_LINEAR);
    texture.setMinFilter(GL_LINEAR);
    texture.setWrapS(GL_CLAMP_TO_EDGE);
    texture.setWrapT(GL_CLAMP_TO_EDGE);
    texture.setImageFloat(target, image, true);
}

// An empty grid counts as one cell, which keeps the divisions by n in displayModelDefines valid.
std::uint64_t atLeastOne(std::uint64_t size)
{
    return size < 2 ? 1 : size;
}

} // namespace

// Each return of false comes before the first upload, so a rejected model leaves the textures as
// they were.
bool ToneMapPass::uploadLookupTables()
{
    const DisplayModel* model = m_parameters.displayCharacterization;
    if (!model || model->cells.empty())
        return false;
    const std::uint64_t nx = model->xGrid.size();
    const std::uint64_t ny = model->yGrid.size();
    // These are the minimum sizes that the indexing below relies on: one cell per grid point,
    // three channels for the homogeneity pictures and twelve for the matrix.
    if (nx * ny == 0 || model->cells.size() < nx * ny || model->homogeneity.getChannels() < 3
        || model->homogeneityMaximum.getChannels() < 3 || model->matrixGrid.getChannels() < 12)
        return false;
    // The texture needs one length for all cells, so the longest table sets it.
    std::uint64_t lutLength = 0;
    for (const DisplayModelCell& cell : model->cells)
        lutLength = std::max(lutLength, cell.channelLUT.getWidth());
    const DisplayModelCell& first = model->cells.front();
    // The first cell decides for the whole grid whether the tables have three or six channels and
    // whether the grey gamma layers exist.
    const std::uint64_t lutChannels = first.channelLUT.getChannels();
    const bool greyGamma = first.saturationDependentGamma;
    if (lutLength == 0 || (lutChannels != 3 && lutChannels != 6))
        return false;

    Image gammaImage, lutImage;
    try {
        // Width and height are the cell grid and the layers run along the table. A length of 256
        // with six channels gives 256 * 6 / 3 = 512 layers; gamma takes 3 layers, or 6 with the
        // grey part.
        gammaImage.resize({ nx, ny, greyGamma ? 6u : 3u, 3 });
        lutImage.resize({ nx, ny, lutLength * lutChannels / 3, 3 });
    } catch (const std::bad_alloc&) {
        return false;
    }

    for (std::uint64_t iy = 0; iy < ny; ++iy) {
        for (std::uint64_t ix = 0; ix < nx; ++ix) {
            const DisplayModelCell& cell = model->cells[iy * nx + ix];
            utils::Texture<float> lut(cell.channelLUT);
            // A table of another length is resampled to lutLength entries, since the loop below
            // reads that many from each cell.
            if (lut.getWidth() != lutLength)
                utils::Texture<float>(cell.channelLUT).downsampleBox(lutLength, 1, lut);
            const std::uint64_t channels = std::min(lut.getChannels(), lutChannels);
            for (std::uint64_t k = 0; k < lutLength; ++k) {
                for (std::uint64_t c = 0; c < 3; ++c) {
                    // Channels 0 to 2 fill the first lutLength layers and channels 3 to 5 the
                    // second half: with a length of 256, entry 10 lands in layers 10 and 266.
                    lutImage(ix, iy, k, c) = lut(k, 0, 0, c);
                    if (channels == 6)
                        lutImage(ix, iy, lutLength + k, c) = lut(k, 0, 0, 3 + c);
                }
            }
            // The position in this list is the layer index in the gamma texture, so the order is
            // part of the contract with the shader. The grey triples come last because they are
            // left out when greyGamma is false.
            const std::array<float, 3>* triples[6] = { &cell.gamma, &cell.gammaScale,
                &cell.gammaOffset, &cell.greyGamma, &cell.greyGammaScale, &cell.greyGammaOffset };
            for (std::uint64_t layer = 0; layer < (greyGamma ? 6u : 3u); ++layer)
                for (std::uint64_t c = 0; c < 3; ++c)
                    gammaImage(ix, iy, layer, c) = (*triples[layer])[c];
        }
    }

    const Image& maximum = model->homogeneityMaximum;
    Image maximumImage(maximum.getWidth(), maximum.getHeight(), 1, 3);
    for (std::uint64_t y = 0; y < maximum.getHeight(); ++y)
        for (std::uint64_t x = 0; x < maximum.getWidth(); ++x)
            for (std::uint64_t c = 0; c < 3; ++c)
                maximumImage(x, y, 0, c) = maximum(x, y, 0, c);

    uploadLinear(m_profileLUTsTexture, GL_TEXTURE_2D_ARRAY, lutImage);
    uploadLinear(m_gammaParametersTexture, GL_TEXTURE_2D_ARRAY, gammaImage);
    uploadLinear(
        m_profileMatrixTexture, GL_TEXTURE_2D_ARRAY, splitIntoLayers(model->matrixGrid, 4));
    uploadLinear(m_homogeneityTexture, GL_TEXTURE_2D_ARRAY,
        splitIntoLayers(model->homogeneity, model->homogeneity.getChannels() / 3));
    uploadLinear(m_homogeneityMaximumTexture, GL_TEXTURE_2D, maximumImage);
    return true;
}

// Also works without a model: the defaults then describe a grid of one cell and an empty table.
// The grid sizes, table length and first-cell switches are derived as in uploadLookupTables.
std::string ToneMapPass::displayModelDefines() const
{
    const DisplayModel* model = m_parameters.displayCharacterization;
    std::uint64_t nx = 1, ny = 1, wm = 1, hm = 1, homogeneityLayers = 0, lutLength = 0;
    bool greyGamma = false, greyLUT = false;
    if (model) {
        nx = atLeastOne(model->xGrid.size());
        ny = atLeastOne(model->yGrid.size());
        wm = atLeastOne(model->matrixGrid.getWidth());
        hm = atLeastOne(model->matrixGrid.getHeight());
        homogeneityLayers = model->homogeneity.getChannels() / 3;
        for (const DisplayModelCell& cell : model->cells)
            lutLength = std::max(lutLength, cell.channelLUT.getWidth());
        if (!model->cells.empty()) {
            greyGamma = model->cells.front().saturationDependentGamma;
            greyLUT = model->cells.front().channelLUT.getChannels() > 3;
        }
    }
    // Scale and offset that take 0..1 to the span between the first and last texel centres. For n
    // = 4 they are 0.75 and 0.125, so 0 gives 0.125 and 1 gives 0.875; for n = 1 the result is
    // always 0.5.
    const auto fraction
        = [](std::uint64_t n) { return static_cast<double>(n - 1) / static_cast<double>(n); };
    const auto offset = [](std::uint64_t n) { return 0.5 / static_cast<double>(n); };

    std::ostringstream out;
    // Keeps the decimal point and suppresses digit grouping whatever the global locale is; a
    // decimal comma would change the arguments of vec2.
    out.imbue(std::locale::classic());
    if (m_parameters.characterizationFlagA) {
        out << "#define USE_ANGULAR_INTERPOLATION\n";
        out << "#define MATRIX_GRID_NORMALIZER vec2(" << fraction(wm) << "," << fraction(hm)
            << ")\n";
        out << "#define MATRIX_GRID_OFFSET vec2(" << offset(wm) << "," << offset(hm) << ")\n";
        out << "#define PROFILE_GRID_NORMALIZER vec2(" << fraction(nx) << "," << fraction(ny)
            << ")\n";
        out << "#define PROFILE_GRID_OFFSET vec2(" << offset(nx) << "," << offset(ny) << ")\n";
        out << "#define NUM_XS " << nx << "\n";
        out << "#define NUM_YS " << ny << "\n";
    }
    if (m_parameters.characterizationFlagB)
        out << "#define USE_HOMOGENEITY_INTERPOLATION\n";
    // The index of the last layer, with 0 for an empty or single-layer picture: nine channels make
    // three layers and give 2.
    out << "#define HOMOGENEITY_LUT_NORMALIZER "
        << (homogeneityLayers < 2 ? 0 : homogeneityLayers - 1) << "\n";
    // A table of 256 entries gives 255.0 as the last index and 256.0 as the size. The size is also
    // the distance from a layer of the first half to its partner in the second.
    out << "#define PROFILE_LUT_NORMALIZER " << (lutLength < 2 ? 0 : lutLength - 1) << ".0\n";
    out << "#define LUT_SIZE " << (lutLength < 2 ? 1 : lutLength) << ".0\n";
    if (greyGamma)
        out << "#define SAT_DEPENDENT_GAMMA\n";
    if (greyLUT)
        out << "#define SAT_DEPENDENT_LUT\n";
    return out.str();
}

void ToneMapPass::setProfileUniforms()
{
    const DisplayModel* model = m_parameters.displayCharacterization;
    float rangeMin[2] = { 0, 0 };
    float range[2] = { 1, 1 };
    // Without both grids the range stays 0..1, so the uniforms still have usable values.
    if (model && !model->xGrid.empty() && !model->yGrid.empty()) {
        rangeMin[0] = model->xGrid.front();
        rangeMin[1] = model->yGrid.front();
        range[0] = model->xGrid.back() - model->xGrid.front();
        range[1] = model->yGrid.back() - model->yGrid.front();
        // A grid with a single position has no extent; 1 keeps a division by the range finite.
        for (float& extent : range)
            if (extent == 0.0f)
                extent = 1.0f;
    }
    // The nine values are read as three points in a row: top left, top right and bottom left.
    const Matrix3f& corners = m_parameters.reservedMatrix;
    const float* topLeft = &corners[0];
    const float* topRight = &corners[3];
    const float* bottomLeft = &corners[6];
    float screenX[3], screenY[3];
    for (int i = 0; i < 3; ++i) {
        // Both edges are meant to start at the bottom left corner, which goes out as
        // screen_corner: corner + screen_x + screen_y gives the top right.
        screenX[i] = topRight[i] - topLeft[i];
        screenY[i] = topLeft[i] - bottomLeft[i];
    }
    m_program.setUniform2f(m_program.getUniformLocation("v2_range_min"), rangeMin);
    m_program.setUniform2f(m_program.getUniformLocation("v2_range"), range);
    m_program.setUniform3f(m_program.getUniformLocation("screen_corner"), bottomLeft);
    m_program.setUniform3f(m_program.getUniformLocation("screen_x"), screenX);
    m_program.setUniform3f(m_program.getUniformLocation("screen_y"), screenY);
    m_program.setUniform3f(
        m_program.getUniformLocation("viewer_pos"), m_parameters.reservedVector.data());
    // Texture units 1 to 5 are taken here, so other textures of the same draw have to stay off
    // them.
    m_program.setTexture(
        "profile_LUTs", GL_TEXTURE_2D_ARRAY, GL_TEXTURE1, m_profileLUTsTexture.getId(), 0);
    m_program.setTexture(
        "gamma_parameters", GL_TEXTURE_2D_ARRAY, GL_TEXTURE2, m_gammaParametersTexture.getId(), 0);
    m_program.setTexture(
        "homogeneity", GL_TEXTURE_2D_ARRAY, GL_TEXTURE3, m_homogeneityTexture.getId(), 0);
    m_program.setTexture(
        "homogeneityMaximum", GL_TEXTURE_2D, GL_TEXTURE4, m_homogeneityMaximumTexture.getId(), 0);
    m_program.setTexture(
        "profile_matrix", GL_TEXTURE_2D_ARRAY, GL_TEXTURE5, m_profileMatrixTexture.getId(), 0);
}

} // namespace MIRAVEL::mview
