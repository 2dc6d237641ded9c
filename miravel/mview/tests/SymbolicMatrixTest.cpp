/*
 * Pins the exact GLSL text that symbolic matrix algebra and the spherical harmonics generator
 * produce, and checks the numeric rotation matrices beside it. The early tests compare strings
 * character by character, so a change of spacing or bracketing fails them even where the
 * mathematics stays right. The last test uses the GL fixture, since it hands the generated
 * function to the driver's compiler.
 */
#include "HeadlessGL.h"

#include <miravel/mview/GLSLShader.h>
#include <miravel/mview/GeneratorSources.h>
#include <miravel/mview/SphericalHarmonics.h>
#include <miravel/mview/SymbolicMatrix.h>

#include <GL/glew.h>

#include <cmath>

namespace MIRAVEL::mview {
namespace {

TEST(SymbolicAlgebra, ZerosAndOnesVanish)
{
    const struct {
        const char* a;
        const char* b;
        const char* sum;
        const char* product;
    } cases[] = {
        { "0", "x", "x", "0" },
        { "x", "0", "x", "0" },
        { "x", "1", "x+1", "x" },
        { "1", "x", "1+x", "x" },
        { "x", "y", "x+y", "(x)*(y)" },
        { "x+y", "z", "x+y+z", "(x+y)*(z)" },
        // Only the exact texts "0" and "1" are special.
        { "0.0", "x", "0.0+x", "(0.0)*(x)" },
        { " 1", "x", " 1+x", "( 1)*(x)" },
    };
    for (const auto& entry : cases) {
        // Sums are joined without brackets; products bracket both factors, so "x+y" times "z"
        // becomes "(x+y)*(z)" and keeps its precedence.
        EXPECT_EQ(symbolicSum(entry.a, entry.b), entry.sum) << entry.a << " + " << entry.b;
        EXPECT_EQ(symbolicProduct(entry.a, entry.b), entry.product) << entry.a << " * " << entry.b;
    }
    EXPECT_TRUE(isSymbolicZero("0"));
    EXPECT_FALSE(isSymbolicZero("0.0"));
    EXPECT_TRUE(isSymbolicOne("1"));
    EXPECT_FALSE(isSymbolicOne("1.0"));
}

TEST(SymbolicAlgebra, MatrixProductsDropZeroTerms)
{
    // a(1, 0) and b(0, 1) are left unset and must count as "0". So c(0, 1) = a*0 + 1*f shrinks to
    // "f", and c(0, 0) = a*1 + 1*e to "a+e".
    SymbolicMatrix a(2, 2), b(2, 2);
    a(0, 0) = "a";
    a(0, 1) = "1";
    a(1, 1) = "d";
    b(0, 0) = "1";
    b(1, 0) = "e";
    b(1, 1) = "f";
    const SymbolicMatrix c = a * b;
    EXPECT_EQ(c(0, 0), "a+e");
    EXPECT_EQ(c(0, 1), "f");
    EXPECT_EQ(c(1, 0), "(d)*(e)");
    EXPECT_EQ(c(1, 1), "(d)*(f)");
}

TEST(SymbolicAlgebra, ZRotationNamesTheAngleMultiples)
{
    SymbolicMatrix m(4, 4);
    // Two bands make four coefficients. The suffix ".x" is appended to each name, which selects
    // one component of the shader's angle vectors. Only rows 1 and 3 mix; 0 and 2 do not change
    // under a turn about z.
    symbolicShZRotation(2, m, ".x");
    EXPECT_EQ(m(0, 0), "1");
    EXPECT_EQ(m(2, 2), "1");
    EXPECT_EQ(m(3, 3), "c1.x");
    EXPECT_EQ(m(1, 1), "c1.x");
    EXPECT_EQ(m(1, 3), "s1.x");
    EXPECT_EQ(m(3, 1), "-s1.x");
    EXPECT_EQ(m(0, 3), "0");
}

TEST(ShaderNumbers, FourDecimalsOrTheIntegerPart)
{
    const struct {
        double value;
        const char* text;
    } cases[] = {
        { 0.5, "0.5000" },
        { 1.0, "1" },
        { -2.0, "-2" },
        { -0.00001, "0" },
        { 0.00004, "0" },
        { 0.70710678, "0.7071" },
        { -1.0, "-1" },
    };
    // A value that rounds to 0.0000 is written as "0", and without a sign even when it was
    // negative, as -0.00001 shows.
    for (const auto& entry : cases)
        EXPECT_EQ(formatShaderNumber(entry.value), entry.text) << entry.value;
}

TEST(SphericalHarmonicsRotation, QuarterTurnsAboutXUndoEachOther)
{
    // Three bands give 3 * 3 = 9 coefficients, hence the 9 x 9 identity below. With 0 as the
    // second argument the quarter-turn data stays empty, as the end of the test checks.
    const SphericalHarmonics<double> harmonics(3, 64);
    Eigen::MatrixXd plus, minus;
    harmonics.buildRotationMatrix(plus, harmonics.getRotationXPlus90());
    harmonics.buildRotationMatrix(minus, harmonics.getRotationXMinus90());
    EXPECT_TRUE((plus * minus).isApprox(Eigen::MatrixXd::Identity(9, 9), 1e-3));
    // Band 1 holds y, z, x (times one constant): +90 degrees about x
    // maps the function's y part to z.
    EXPECT_NEAR(std::fabs(plus(2, 1)), 1.0, 1e-3);
    // Index 3 is x, the axis of the turn, so it maps to itself.
    EXPECT_NEAR(plus(3, 3), 1.0, 1e-3);
    EXPECT_NEAR(plus(1, 1), 0.0, 1e-3);
    const SphericalHarmonics<double> without(3, 0);
    EXPECT_TRUE(without.getRotationXPlus90().empty());
}

TEST(SHEvaluationFunction, OneBandIsTheProductOfTheOnlyCoefficients)
{
    EXPECT_EQ(generateSHEvaluationFunction(1, "evaluateSHLighting", "vec3"),
        "vec3 evaluateSHLighting(vec3 BRDF[1], vec3 Light[1], vec3 t, vec3 b, vec3 n)\n{\n"
        "\tvec3 sum = vec3(0.0);\n\tvec3 eulers = computeEulers(t,b,n);\n"
        "\tsum += ((1)*BRDF[0])*Light[0];\n\treturn sum;\n}\n\n");
}

TEST(SHEvaluationFunction, TwoBandsDeclareFourCoefficientsAndOneAnglePair)
{
    // rfind with position 0 can match only at the start, which makes this a prefix test.
    const std::string text = generateSHEvaluationFunction(2, "evaluateSHLighting", "vec3");
    EXPECT_EQ(text.rfind("vec3 evaluateSHLighting(vec3 BRDF[4], vec3 Light[4], ", 0), 0u);
    EXPECT_NE(text.find("\tvec3 c1 = cos(-1.0*eulers);\n\tvec3 s1 = sin(-1.0*eulers);\n"),
        std::string::npos);
    // Two bands need the angle only once, so no names for its double may appear.
    EXPECT_EQ(text.find("c2"), std::string::npos);
    EXPECT_NE(text.find(")*Light[3];\n"), std::string::npos);
}

using GeneratedSHCode = test::GLTest;

TEST_F(GeneratedSHCode, CompilesAfterTheCommonPrelude)
{
    // The body declares only brdf and light; FragColor and the v_ inputs come from the prelude,
    // which must therefore precede it. The version directive has to come first in GLSL.
    GLSLShader shader(GL_FRAGMENT_SHADER);
    shader.setSource(std::string("#version 400\n") + kCommonFragmentPrelude
        + generateSHEvaluationFunction(3, "evaluateSHLighting", "vec3")
        + "uniform vec3 brdf[9];\nuniform vec3 light[9];\n"
          "void main() { FragColor = vec4(evaluateSHLighting(brdf, light, v_tangent_world, "
          "cross(v_normal_world, v_tangent_world), v_normal_world), 1.0); }\n");
    std::string log;
    EXPECT_NE(shader.compile(log), 0u) << log;
}

} // namespace
} // namespace MIRAVEL::mview
