/*
 * Checks the OpenGL error helpers, the name tables, the text for active variables and the
 * information block against exact strings. The fixture cases raise real errors in a live context,
 * while the plain TEST cases call functions on values alone. OpenGL holds an error until it is
 * read, so the cases that raise one also check that it was taken and cannot reach the next call.
 */
#include "HeadlessGL.h"

#include <miravel/mview/GLError.h>
#include <miravel/mview/GLInfo.h>
#include <miravel/mview/GLSLShaderProgram.h>

#include <GL/glew.h>

#include <sstream>
#include <stdexcept>

namespace MIRAVEL::mview {
namespace {

using GLErrors = test::GLTest;

TEST_F(GLErrors, APendingErrorThrowsNamingTheStep)
{
    // No vertex array was generated with the name 999, so a core context records
    // GL_INVALID_OPERATION here and keeps its current binding.
    glBindVertexArray(999);
    try {
        checkGLError("Bind VBO");
        // FAIL returns from the test rather than throwing, so the catch below cannot swallow it.
        FAIL() << "no exception";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "Bind VBO: OpenGL error 0x0502: invalid operation");
    }
    // The throwing check has to consume the error as well, or this second check would throw
    // instead of returning 0.
    EXPECT_EQ(checkGLError("nothing pending"), 0u);
}

TEST_F(GLErrors, ClearReturnsAndDiscardsThePendingError)
{
    glBindVertexArray(999);
    EXPECT_EQ(clearGLError("test"), static_cast<unsigned int>(GL_INVALID_OPERATION));
    EXPECT_EQ(clearGLError("test"), static_cast<unsigned int>(GL_NO_ERROR));
}

TEST(GLErrorNames, EveryCodeOfTheTable)
{
    // The last row is a value without an entry and pins the fallback text.
    const struct {
        unsigned int code;
        const char* name;
    } cases[] = {
        { GL_INVALID_ENUM, "invalid enum" },
        { GL_INVALID_VALUE, "invalid value" },
        { GL_INVALID_OPERATION, "invalid operation" },
        { GL_STACK_OVERFLOW, "stack overflow" },
        { GL_STACK_UNDERFLOW, "stack underflow" },
        { GL_OUT_OF_MEMORY, "out of memory" },
        { GL_INVALID_FRAMEBUFFER_OPERATION, "invalid framebuffer operation" },
        { GL_CONTEXT_LOST, "GL context lost" },
        { 0x8031, "table too large" },
        { 0x1234, "unknown error" },
    };
    for (const auto& entry : cases)
        EXPECT_STREQ(glErrorName(entry.code), entry.name) << std::hex << entry.code;
}

TEST(GLSLTypeNames, TypesAndStagesShareOneTable)
{
    // Integer and boolean vectors are expected as int2 and bool4, not as GLSL's ivec2 and bvec4.
    // The last row is a real GLSL type that still gets the fallback.
    const struct {
        unsigned int type;
        const char* name;
    } cases[] = {
        { GL_FLOAT_VEC3, "vec3" },
        { GL_INT_VEC2, "int2" },
        { GL_BOOL_VEC4, "bool4" },
        { GL_FLOAT_MAT3, "mat3" },
        { GL_SAMPLER_2D_ARRAY, "sampler2DArray" },
        { GL_SAMPLER_CUBE_SHADOW, "samplerCubeShadow" },
        { GL_VERTEX_SHADER, "vertex shader" },
        { GL_TESS_EVALUATION_SHADER, "tessellation evaluation shader" },
        { GL_SAMPLER_1D_SHADOW, "unknown" },
    };
    for (const auto& entry : cases)
        EXPECT_STREQ(glslTypeName(entry.type), entry.name) << std::hex << entry.type;
}

TEST(ActiveVariables, ArrayNamesLoseTheirSuffixAndShowTheirSize)
{
    // OpenGL reports an active array under its first element, here weights[0] with size 4.
    // Normalizing strips the suffix and sets isArray, which makes the description print the size.
    GLSLShaderProgram::ActiveVariable weights { "weights[0]", 4, GL_FLOAT, false };
    weights.normalizeArrayName();
    EXPECT_TRUE(weights.isArray);
    EXPECT_EQ(describeActiveVariable(weights), "float[4] weights");

    GLSLShaderProgram::ActiveVariable single { "colour", 1, GL_FLOAT_VEC3, false };
    single.normalizeArrayName();
    EXPECT_FALSE(single.isArray);
    EXPECT_EQ(describeActiveVariable(single), "vec3 colour");
}

TEST(PrefixedLines, EmptyLinesAreLeftOut)
{
    std::ostringstream out;
    // The input splits into three lines. The empty middle one is dropped, and the last one gains a
    // newline it did not have.
    printPrefixedLines(out, "first\n\nsecond", "    ");
    EXPECT_EQ(out.str(), "    first\n    second\n");
}

TEST_F(GLErrors, TheInformationBlockNamesTheCoreContext)
{
    std::ostringstream out;
    printOpenGLInfo(out, true);
    const std::string text = out.str();
    EXPECT_NE(text.find("  Version: 4.5"), std::string::npos) << text;
    EXPECT_NE(text.find("  Supported extensions:"), std::string::npos);
    // Only the label is compared, because the value depends on the driver.
    EXPECT_NE(text.find("  Max 2D texture size: "), std::string::npos);
    EXPECT_NE(text.find("  GLSL version: 4.50"), std::string::npos);
}

} // namespace
} // namespace MIRAVEL::mview
