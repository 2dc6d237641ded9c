/*
 * Assembles the GLSL sources of the tone mapping program from text parts, according to mode,
 * sample count and verification options. A table pairs each mode's fragment part with the frame
 * values it reads. The vertex source declares those values as uniforms or computes them, and
 * passes them on in a flat block; the fragment source declares the same block from the same list,
 * which keeps the two stages linkable. Options turn into defines placed ahead of the text that
 * tests them.
 */
#include "ToneMapShaders.h"

#include <string>
#include <vector>

namespace MIRAVEL::mview {

namespace {

// Values that stay the same over a frame (the uniforms, and what follows
// from them alone) are read once per vertex and reach the fragments as flat
// members of the block "FrameValues". Measured on llvmpipe (1920 x 1080,
// 4 samples): each uniform component a fragment reads costs about a tenth of
// a pass-through copy of the stage, a flat varying next to nothing. The
// fragment parts keep the uniforms' names, so their formulas read as before;
// samplers stay fragment uniforms.
struct FrameValue {
    // Type and name go into the GLSL text as they stand, both in the block and, where value is
    // null, in the uniform declaration. The setter of the uniform must use the same name.
    const char* type;
    const char* name;
    /// What the vertex stage hands over; null: the uniform of the same name
    /// and type, which the vertex stage then declares.
    const char* value = nullptr;
};

using FrameValues = std::vector<FrameValue>;

const FrameValue kScale { "float", "tonemap_scale" };
const FrameValue kMatrix { "mat3", "tonemap_matrix" };

// Turned-off warnings blink with weight 0, which leaves the colour as it is.
const char* const kWarningUniforms = "uniform bool gamutWarningsEnabled;\n";
// The weights are taken from the colours themselves: red for out of gamut, green for out of angle.
// A blink colour set by ToneMapPass therefore needs a 1 in that component to show at all; black
// gives weight 0. Switching gamutWarningsEnabled works through the weights and needs no new
// program.
const FrameValues kWarningValues {
    { "vec3", "oogColor" },
    { "vec3", "ooaColor" },
    { "float", "oogWeight", "gamutWarningsEnabled ? oogColor.x : 0.0" },
    { "float", "ooaWeight", "gamutWarningsEnabled ? ooaColor.y : 0.0" },
};

// Input, the resolve of the samples and the blinking warnings.
const char* const kCommon = R"(
in vec2 texCoord;
out vec4 FragColor;

#ifndef NO_MULTISAMPLING
uniform sampler2DMS image;
ivec2 stageSize() { return textureSize(image); }
vec4 fetchPixel(ivec2 p)
{
    vec4 sum = vec4(0.0);
    for (int i = 0; i < NUM_MULTI_SAMPLES; ++i)
        sum += texelFetch(image, p, i);
    return sum / float(NUM_MULTI_SAMPLES);
}
vec4 inputColor() { return fetchPixel(ivec2(texCoord * vec2(stageSize()))); }
#else
uniform sampler2D image;
ivec2 stageSize() { return textureSize(image, 0); }
vec4 fetchPixel(ivec2 p) { return texelFetch(image, p, 0); }
vec4 inputColor() { return texture(image, texCoord); }
#endif

#if defined(GAMUT_VERIFICATION) || defined(ANGLE_VERIFICATION)
vec3 simpleWarning(vec3 c)
{
#ifdef GAMUT_VERIFICATION
    // A clamped component marks a colour outside the display's gamut.
    if (any(equal(c, vec3(1.0))) || any(equal(c, vec3(0.0))))
        c = mix(c, oogColor, oogWeight);
#endif
    return c;
}
vec3 hintedWarning(vec3 c, bool outOfGamut, bool outOfAngle)
{
#ifdef GAMUT_VERIFICATION
    if (outOfGamut)
        c = mix(c, oogColor, oogWeight);
#endif
#ifdef ANGLE_VERIFICATION
    if (outOfAngle)
        c = mix(c, ooaColor, ooaWeight);
#endif
    return c;
}
#else
vec3 simpleWarning(vec3 c) { return c; }
vec3 hintedWarning(vec3 c, bool outOfGamut, bool outOfAngle) { return c; }
#endif

vec3 finalColor(vec3 c) { return simpleWarning(clamp(c, 0.0, 1.0)); }
vec3 finalColor(vec3 c, bool outOfGamut, bool outOfAngle)
{
    return hintedWarning(clamp(c, 0.0, 1.0), outOfGamut, outOfAngle);
}
)";

// finalColor clamps before it tests for warnings, so a component of 1.2 arrives as exactly 1.0 and
// is marked when gamut verification is on. Alpha passes through unchanged.
const char* const kLinear = R"(
void main()
{
    vec4 c = inputColor();
    FragColor = vec4(finalColor(tonemap_scale * (c.rgb * tonemap_matrix)), c.a);
}
)";

// A gamma of 2 (the default) takes the square root, chosen when the program
// is built: llvmpipe runs both sides of a branch, even of one on a uniform.
// Measured there (1920 x 1080, 4 samples): pow (exp2 of log2 per channel)
// took a third of the pass, sqrt a quarter as much as pow; the clamp after
// the root a few percent.
const char* const kSquareRootGammaDefine = "#define SQUARE_ROOT_GAMMA\n";
// The clamp comes before the power because GLSL leaves pow undefined for a negative base, and the
// root too. tonemap_gamma already holds the reciprocal, about 0.4545 for a gamma of 2.2. In the
// root branch 0.25 becomes 0.5.
const char* const kGamma = R"(
void main()
{
    vec4 c = inputColor();
    vec3 v = clamp(tonemap_scale * (c.rgb * tonemap_matrix), 0.0, 1.0);
#ifdef SQUARE_ROOT_GAMMA
    // The root of a value in [0, 1] lies in [0, 1]: finalColor's clamp
    // would change nothing.
    FragColor = vec4(simpleWarning(sqrt(v)), c.a);
#else
    FragColor = vec4(finalColor(pow(v, vec3(tonemap_gamma))), c.a);
#endif
}
)";

// Each channel has a curve of its own, stored in the texture component of the same index:
// buildToneCurveLUT writes channel j there. Hence three lookups, each keeping one component.
const char* const kToneCurve = R"(
uniform sampler1D tonemap_LUT;
void main()
{
    vec4 c = inputColor();
    vec3 v = clamp(tonemap_scale * (c.rgb * tonemap_matrix), 0.0, 1.0);
    vec3 result;
    for (int i = 0; i < 3; ++i)
        result[i] = texture(tonemap_LUT, tonemap_scale * v[i])[i];
    FragColor = vec4(finalColor(result), c.a);
}
)";

const char* const kPhotoreceptor = R"(
void main()
{
    vec4 c = inputColor();
    vec3 p = 10.0 * (tonemap_scale * c.rgb) * tonemap_matrix;
    float L = p.r + p.g + p.b;
    vec3 I = tonemap_C * p + (1.0 - tonemap_C) * vec3(L);
    vec3 result = finalColor(p / (p + pow(I, vec3(tonemap_M))));
    FragColor = vec4(pow(result, vec3(1.3)), c.a);
}
)";

// The w of 1 lets the fourth column of profile_matrix add an offset. The three components together
// address the table, and its output is written without finalColor, so no warnings appear in this
// mode.
const char* const kProfile = R"(
uniform sampler3D profile_LUT;
void main()
{
    vec4 c = inputColor();
    vec3 pcs = (profile_matrix * vec4(c.rgb * tonemap_matrix, 1.0)).xyz;
    vec3 t = tonemap_scale * pow(pcs, pcs_gamma);
    FragColor = vec4(texture(profile_LUT, clamp(t, 0.0, 1.0)).rgb, c.a);
}
)";

// Luminance from the pixel itself; the chroma averaged with the
// horizontal neighbours, fetched as whole pixels so that a multisampled
// stage works too.
const char* const kEncoded = R"(
vec3 toXYZ(vec4 c) { return (c.rgb * tonemap_scale) * tonemap_matrix; }
float chromaDenominator(float X, float Y, float Z) { return max(X + 15.0 * Y + 3.0 * Z, 1e-20); }
float uPrime(float X, float Y, float Z)
{
    return (1626.6875 * X / chromaDenominator(X, Y, Z) + 0.546875) * 4.0;
}
float vPrime(float X, float Y, float Z)
{
    return (3660.046875 * Y / chromaDenominator(X, Y, Z) + 0.546875) * 4.0;
}
void main()
{
    vec4 c = inputColor();
    vec3 XYZ = toXYZ(c);
    float Y = XYZ.y;
    ivec2 size = stageSize();
    ivec2 p = clamp(ivec2(texCoord * vec2(size)), ivec2(0), size - 1);
    float u = uPrime(XYZ.x, XYZ.y, XYZ.z);
    float v = vPrime(XYZ.x, XYZ.y, XYZ.z);
    float count = 1.0;
    if (p.x > 0) {
        vec3 n = toXYZ(fetchPixel(p - ivec2(1, 0)));
        u += uPrime(n.x, n.y, n.z);
        v += vPrime(n.x, n.y, n.z);
        count += 1.0;
    }
    if (p.x < size.x - 1) {
        vec3 n = toXYZ(fetchPixel(p + ivec2(1, 0)));
        u += uPrime(n.x, n.y, n.z);
        v += vPrime(n.x, n.y, n.z);
        count += 1.0;
    }
    u /= count;
    v /= count;
    int column = int(texCoord.x * float(screen_size.x));
    bool odd = (column % 2) == 1;
    float L = Y < 0.00001 ? 0.0 : 0.0376 * log2(Y) + 0.5;
    L = clamp(floor((253.0 * L + 1.0) * 32.0 + 0.5), 32.0, 8159.0);
    float Lh = floor(L / 32.0);
    float Ll = L - 32.0 * Lh;
    float chroma = clamp(floor((odd ? u : v) + 0.5), 4.0, 1019.0);
    float Ch = floor(chroma / 4.0);
    float Cl = chroma - 4.0 * Ch;
    float mixed = clamp(8.0 * Ll + 2.0 * Cl, 1.0, 254.0);
    vec3 result = odd ? vec3(Ch, Lh, mixed) : vec3(mixed, Lh, Ch);
    FragColor = vec4(result / 255.0, 1.0);
}
)";

// Normalises XYZ by the local maximum, corrects it for the place on the screen, turns it into RGB
// with a matrix for the viewing direction, and applies gamma and the output tables. Array textures
// do not filter between layers, so the shader blends two layers itself: z = 2.3 reads layers 2 and
// 3 with weight 0.3. The direction is projected as xy / (1 + z), which is (0, 0) for a viewer
// straight ahead. Gamut and angle flags are taken before the clamps that would hide the excess,
// and finalColor gets them as hints.
const char* const kDisplayModel = R"(
uniform sampler2DArray profile_LUTs;
uniform sampler2DArray gamma_parameters;
uniform sampler2DArray homogeneity;
uniform sampler2D homogeneityMaximum;
uniform sampler2DArray profile_matrix;

float saturation(vec3 c)
{
    float largest = max(max(c.r, c.g), c.b);
    float smallest = min(min(c.r, c.g), c.b);
    return clamp((largest - smallest) / (abs(largest) + 1e-9), 0.0, 1.0);
}

void main()
{
    vec4 c = inputColor();
    vec3 XYZ = tonemap_scale * (c.rgb * tonemap_matrix);
    bool outOfGamut = false;
    bool outOfAngle = false;
#ifdef USE_HOMOGENEITY_INTERPOLATION
    vec2 location = vec2(texCoord.x, 1.0 - texCoord.y);
#else
    vec2 location = vec2(0.5);
#endif
    XYZ = XYZ / texture(homogeneityMaximum, location).rgb;
#ifdef GAMUT_VERIFICATION
    if (any(lessThan(XYZ, vec3(0.0))) || any(greaterThan(XYZ, vec3(1.0))))
        outOfGamut = true;
#endif
    vec3 corrected;
    for (int i = 0; i < 3; ++i) {
        float z = clamp(XYZ[i], 0.0, 1.0) * float(HOMOGENEITY_LUT_NORMALIZER);
        float lo = floor(z);
        float hi = ceil(z);
        corrected[i] = mix(texture(homogeneity, vec3(location, lo))[i],
            texture(homogeneity, vec3(location, hi))[i], z - lo);
    }
    XYZ = corrected;

#ifdef USE_ANGULAR_INTERPOLATION
    vec3 P = screen_corner + texCoord.x * screen_x + texCoord.y * screen_y;
    vec3 d = normalize(viewer_pos - P);
    vec3 local = vec3(dot(screen_x_axis, d), dot(screen_y_axis, d), dot(screen_normal, d));
    vec2 v = local.xy / (1.0 + local.z);
    v = (v - v2_range_min) / v2_range;
#ifdef ANGLE_VERIFICATION
    if (any(lessThan(v, vec2(0.0))) || any(greaterThan(v, vec2(1.0))))
        outOfAngle = true;
#endif
    v = clamp(v, 0.0, 1.0);
    vec2 matrixCoord = MATRIX_GRID_OFFSET + v * MATRIX_GRID_NORMALIZER;
    vec2 profileCoord = PROFILE_GRID_OFFSET + v * PROFILE_GRID_NORMALIZER;
#else
    vec2 matrixCoord = vec2(0.5);
    vec2 profileCoord = vec2(0.5);
#endif

    vec3 rgb = texture(profile_matrix, vec3(matrixCoord, 0.0)).rgb * XYZ.x
        + texture(profile_matrix, vec3(matrixCoord, 1.0)).rgb * XYZ.y
        + texture(profile_matrix, vec3(matrixCoord, 2.0)).rgb * XYZ.z
        + texture(profile_matrix, vec3(matrixCoord, 3.0)).rgb;

    vec3 gamma = texture(gamma_parameters, vec3(profileCoord, 0.0)).rgb;
    vec3 gammaScale = texture(gamma_parameters, vec3(profileCoord, 1.0)).rgb;
    vec3 gammaOffset = texture(gamma_parameters, vec3(profileCoord, 2.0)).rgb;
#ifdef SAT_DEPENDENT_GAMMA
    float s = saturation(rgb);
    gamma = s * gamma + (1.0 - s) * texture(gamma_parameters, vec3(profileCoord, 3.0)).rgb;
    gammaScale = s * gammaScale + (1.0 - s) * texture(gamma_parameters, vec3(profileCoord, 4.0)).rgb;
    gammaOffset = s * gammaOffset + (1.0 - s) * texture(gamma_parameters, vec3(profileCoord, 5.0)).rgb;
#endif
    rgb = rgb * gammaScale + gammaOffset;
#ifdef GAMUT_VERIFICATION
    if (any(lessThan(rgb, vec3(0.0))))
        outOfGamut = true;
#endif
    rgb = pow(max(rgb, vec3(0.0)), gamma);
#ifdef GAMUT_VERIFICATION
    if (any(greaterThan(rgb, vec3(1.0))))
        outOfGamut = true;
#endif
    rgb = min(rgb, vec3(1.0));

    vec3 z = rgb * PROFILE_LUT_NORMALIZER;
#ifdef SAT_DEPENDENT_LUT
    float sz = saturation(z);
#endif
    vec3 result;
    for (int i = 0; i < 3; ++i) {
        float lo = floor(z[i]);
        float hi = ceil(z[i]);
        float a = z[i] - lo;
        float value = mix(texture(profile_LUTs, vec3(profileCoord, lo))[i],
            texture(profile_LUTs, vec3(profileCoord, hi))[i], a);
#ifdef SAT_DEPENDENT_LUT
        float grey = mix(texture(profile_LUTs, vec3(profileCoord, lo + LUT_SIZE))[i],
            texture(profile_LUTs, vec3(profileCoord, hi + LUT_SIZE))[i], a);
        value = sz * value + (1.0 - sz) * grey;
#endif
        result[i] = value;
    }
    FragColor = vec4(finalColor(result, outOfGamut, outOfAngle), c.a);
}
)";

const char* profileConnectionDefine(unsigned int kind)
{
    switch (kind) {
    case 0:
        return "#define PROFILE_PCS_XYZ_MATRIXTRC\n";
    case 1:
    case 3:
    case 4:
        return "#define PROFILE_PCS_XYZ\n";
    case 2:
        return "#define PROFILE_PCS_LAB\n";
    default:
        return "";
    }
}

/// The fragment part of a mode and the frame values it reads.
struct ModePart {
    const char* fragment;
    // The fragment parts declare their samplers but none of these values. A name that is read
    // there and missing here leaves the shader uncompilable.
    FrameValues values;
};

ModePart modePart(int mode)
{
    switch (mode) {
    case 1:
        // tonemap_gamma stays in the list for the square root variant as well, although that
        // branch does not read it.
        return { kGamma, { kScale, { "float", "tonemap_gamma" }, kMatrix } };
    case 2:
        return { kToneCurve, { kMatrix, kScale } };
    case 3:
        return { kPhotoreceptor,
            { kScale, kMatrix, { "float", "tonemap_M" }, { "float", "tonemap_C" } } };
    case 4:
        return { kProfile,
            { kScale, kMatrix, { "mat4", "profile_matrix" }, { "vec3", "pcs_gamma" } } };
    case 5:
        // This part packs log luminance and chroma into bytes. Luminance becomes an integer from
        // 32 to 8159 and is split by 32: Y = 1 gives 4080, so Lh = 127 and Ll = 16. Chroma, from 4
        // to 1019, is split by 4, and both remainders share one byte, 8 * Ll + 2 * Cl. Even
        // columns carry u and odd ones v, so screen_size must hold the true width in pixels or the
        // alternation slips. Alpha is set to 1 and finalColor is not used.
        return { kEncoded, { kScale, kMatrix, { "ivec2", "screen_size" } } };
    case 6:
        // The axes and the normal depend on uniforms alone, so the vertex stage normalises them
        // once per vertex instead of once per pixel. Their expressions use screen_x and screen_y,
        // which must stay in the list to be declared as uniforms.
        return { kDisplayModel,
            { kScale, kMatrix, { "vec2", "v2_range_min" }, { "vec2", "v2_range" },
                { "vec3", "screen_corner" }, { "vec3", "screen_x" }, { "vec3", "screen_y" },
                { "vec3", "viewer_pos" }, { "vec3", "screen_x_axis", "normalize(screen_x)" },
                { "vec3", "screen_y_axis", "normalize(screen_y)" },
                { "vec3", "screen_normal", "normalize(cross(screen_x, screen_y))" } } };
    default:
        // Modes without a case of their own end here and are shown linearly.
        return { kLinear, { kScale, kMatrix } };
    }
}

// setUniforms sets the warning uniforms under the same condition; the two have to change together.
bool hasWarnings(const ToneMapProgramOptions& options)
{
    return options.gamutVerification || options.angleVerification;
}

// Both stages build their block from this list. GLSL links an interface block only if the members
// agree in type, name and order, so neither source may add or reorder members by itself.
FrameValues frameValues(const ToneMapProgramOptions& options)
{
    FrameValues values = modePart(options.mode).values;
    // Either option brings in the values of both warnings; the defines in the fragment source
    // decide which ones are read.
    if (hasWarnings(options))
        values.insert(values.end(), kWarningValues.begin(), kWarningValues.end());
    return values;
}

/// The members of the block "FrameValues", each line ended.
std::string frameValueMembers(const FrameValues& values)
{
    std::string members;
    // A line reads, for example, "flat float tonemap_scale;". Flat is compulsory for the integer
    // screen_size, and since the vertices write equal values it does not matter which of them
    // supplies the result.
    for (const FrameValue& value : values)
        members += std::string("    flat ") + value.type + " " + value.name + ";\n";
    return members;
}

} // namespace

std::string toneMapVertexSource(const ToneMapProgramOptions& options)
{
    const FrameValues values = frameValues(options);
    std::string source
        = "#version 330\nin vec3 in_vertex;\nin vec3 in_texCoord;\nout vec2 texCoord;\n";
    // Entries with an expression get no uniform, because the vertex stage computes them from
    // others that do.
    for (const FrameValue& value : values)
        if (!value.value)
            source += std::string("uniform ") + value.type + " " + value.name + ";\n";
    // The switch feeds the two weights but is no frame value itself, so the loop above does not
    // declare it.
    if (hasWarnings(options))
        source += kWarningUniforms;
    // The instance name keeps the members apart from the uniforms of the same name, which share
    // the global scope of this stage.
    source += "out FrameValues {\n" + frameValueMembers(values) + "} frame;\n";
    // The quad's positions are used as clip coordinates directly, with no transformation.
    source += "void main()\n{\n    gl_Position = vec4(in_vertex, 1.0);\n"
              "    texCoord = in_texCoord.xy;\n";
    // This yields lines such as "frame.tonemap_scale = tonemap_scale;" for a plain uniform and
    // "frame.screen_x_axis = normalize(screen_x);" for a computed value.
    for (const FrameValue& value : values)
        source += std::string("    frame.") + value.name + " = "
            + (value.value ? value.value : value.name) + ";\n";
    return source + "}\n";
}

std::string toneMapFragmentSource(const ToneMapProgramOptions& options)
{
    // GLSL wants the version directive ahead of everything but comments and white space, so the
    // defines follow it.
    std::string source = "#version 330\n";
    // One sample still counts as multisampled and sets NUM_MULTI_SAMPLES to 1; render picks the
    // texture target by the same limit.
    if (options.samples < 1)
        source += "#define NO_MULTISAMPLING\n";
    else
        source += "#define NUM_MULTI_SAMPLES " + std::to_string(options.samples) + "\n";
    if (options.gamutVerification)
        source += "#define GAMUT_VERIFICATION\n";
    if (options.angleVerification)
        source += "#define ANGLE_VERIFICATION\n";
    // Without an instance name the members are visible under their bare names, which is how the
    // fragment parts read them.
    source += "in FrameValues {\n" + frameValueMembers(frameValues(options)) + "};\n";
    // The shared functions test the defines above, and the warning functions read block members,
    // so this text has to follow both.
    source += kCommon;
    // These defines must precede the mode's fragment part, which is appended last. The mode 6 part
    // uses HOMOGENEITY_LUT_NORMALIZER and PROFILE_LUT_NORMALIZER outside any condition, so
    // displayModelDefines has to supply both.
    if (options.mode == 1 && options.squareRootGamma)
        source += kSquareRootGammaDefine;
    else if (options.mode == 4)
        source += profileConnectionDefine(options.profileKind);
    else if (options.mode == 6)
        source += options.displayModelDefines;
    return source + modePart(options.mode).fragment;
}

} // namespace MIRAVEL::mview
