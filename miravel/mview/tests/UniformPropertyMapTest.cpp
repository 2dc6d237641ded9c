/*
 * Applies property maps to the uniforms of a small program and reads the uniforms back from GL.
 * The fixture first gives several of them marker values, so a test can tell a uniform that was set
 * from one that was left alone. Values that fit must arrive, mismatches must be logged and change
 * nothing, and a matrix type without a setter must be reported on standard error. The program
 * stays in use from set-up to teardown, as the plain glUniform calls act on the current program.
 */
#include "FullScreenProgram.h"
#include "HeadlessGL.h"
#include "LumfLogCapture.h"

#include <miravel/mview/UniformPropertyMap.h>

#include <GL/glew.h>
#include <gtest/gtest.h>

#include <array>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

namespace MIRAVEL::mview {
namespace {

/// Redirects std::cerr into a string for its lifetime.
class CerrCapture {
public:
    // The initializer points std::cerr at the new buffer and keeps the old one that rdbuf returns.
    // It relies on m_text being declared before m_previous, so that the buffer already exists.
    CerrCapture()
        : m_previous(std::cerr.rdbuf(m_text.rdbuf()))
    {
    }
    // The body runs before m_text is destroyed, so std::cerr never points at a dead buffer.
    ~CerrCapture() { std::cerr.rdbuf(m_previous); }
    std::string text() const { return m_text.str(); }

private:
    std::ostringstream m_text;
    std::streambuf* m_previous;
};

// Every uniform feeds the output, so that none is optimised away.
const char* const kEveryUniformFragment
    = "uniform float weights[4];\n"
      "uniform vec3 v;\n"
      "uniform bool b;\n"
      "uniform mat3 m3;\n"
      "uniform mat2 m2;\n"
      "uniform sampler2D s;\n"
      "uniform int i;\n"
      "uniform ivec2 iv[2];\n"
      "uniform mat4x3 m43;\n"
      "void main() {\n"
      "  float w = weights[0] + weights[1] + weights[2] + weights[3];\n"
      "  float x = (b ? 1.0 : 0.0) + m3[0][0] + m2[1][1] + float(i)\n"
      "    + float(iv[0].x + iv[1].y) + m43[3][2];\n"
      "  FragColor = vec4(v * w + x, 1.0) + texture(s, texCoord);\n"
      "}\n";

class UniformPropertyMaps : public test::GLTest {
protected:
    // The 9s are markers that occur in none of the vectors checked against, apart from the one
    // inside m3, where the whole matrix is compared. The bool gets 0 and the sampler gets unit 5
    // for the same purpose. Uniforms not named here start at 0 after linking.
    void SetUp() override
    {
        test::GLTest::SetUp();
        if (IsSkipped())
            return;
        m_program.program().use();
        glUniform1fv(location("weights"), 4, std::array<float, 4> { 9, 9, 9, 9 }.data());
        glUniform3f(location("v"), 9, 9, 9);
        glUniform1i(location("b"), 0);
        glUniform1i(location("s"), 5);
        const std::array<float, 9> nines { 9, 9, 9, 9, 9, 9, 9, 9, 9 };
        glUniformMatrix3fv(location("m3"), 1, GL_FALSE, nines.data());
    }
    void TearDown() override
    {
        if (!IsSkipped())
            m_program.program().unbind();
        test::GLTest::TearDown();
    }
    GLSLShaderProgram& program() { return m_program.program(); }
    int location(const std::string& name) { return program().getUniformLocation(name); }
    std::vector<float> floats(const std::string& name, int count)
    {
        std::vector<float> values(static_cast<std::size_t>(count));
        // The buffer size is given in bytes, four for each float.
        glGetnUniformfv(program().getId(), location(name), count * 4, values.data());
        return values;
    }
    std::vector<float> weights()
    {
        std::vector<float> values;
        // GL returns a single array element for each query, so every element is asked for by its
        // own name, from weights[0] to weights[3].
        for (int index = 0; index < 4; ++index)
            values.push_back(floats("weights[" + std::to_string(index) + "]", 1)[0]);
        return values;
    }
    int integer(const std::string& name)
    {
        // Starts at -1, which no test expects, so a query that fails does not pass for a value.
        // Bools and samplers are read as integers too.
        int value = -1;
        glGetUniformiv(program().getId(), location(name), &value);
        return value;
    }

    test::FullScreenProgram m_program { kEveryUniformFragment };
};

TEST_F(UniformPropertyMaps, ValuesThatFitAreSetByTheirGlslType)
{
    const UniformMap uniforms {
        { "weights", std::vector<float> { 1, 2, 3, 4 } },
        { "v", std::vector<float> { 0.5f, 0.25f, 0.125f } },
        { "b", 1 },
        { "m3", std::vector<float> { 1, 2, 3, 4, 5, 6, 7, 8, 9 } },
        { "i", std::vector<int> { 7 } }, // a scalar takes a one-element vector
        { "iv", std::vector<int> { 1, 2, 3, 4 } },
        { "m43", std::vector<float> { 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12 } },
        { "s", 2 }, // bound by the material itself, never from the map
        { "unused", 3.0f },
    };
    setUniformsFromPropertyMap(program(), uniforms);
    EXPECT_EQ(weights(), (std::vector<float> { 1, 2, 3, 4 }));
    EXPECT_EQ(floats("v", 3), (std::vector<float> { 0.5f, 0.25f, 0.125f }));
    EXPECT_EQ(integer("b"), 1);
    EXPECT_EQ(floats("m3", 9), (std::vector<float> { 1, 2, 3, 4, 5, 6, 7, 8, 9 }));
    EXPECT_EQ(integer("i"), 7);
    std::array<int, 2> second {};
    // Two ints go to each array element, so the second element takes 3 and 4 of the four.
    glGetUniformiv(program().getId(), location("iv[1]"), second.data());
    EXPECT_EQ(second, (std::array<int, 2> { 3, 4 }));
    // The last of the 12 floats is the bottom of the fourth column. Its arrival shows that the
    // columns were taken as three floats each.
    EXPECT_EQ(floats("m43", 12)[11], 12.0f);
    // Still the unit from the set-up, although the map offered 2.
    EXPECT_EQ(integer("s"), 5);
}

TEST_F(UniformPropertyMaps, MismatchesAreLoggedAndLeaveTheValue)
{
    // Covers both kinds of refusal: a vector of the wrong length, as 3 elements for float[4] or 16
    // for mat3, and a value of the wrong type, such as a single float for an array. The two have
    // different messages.
    const struct {
        const char* uniform;
        UniformValue value;
        std::wstring logged;
    } cases[] = {
        { "weights", std::vector<float> { 1, 2, 3 },
            L"Size mismatch for uniform \"weights\": Got vector of 3 elements in property map, "
            L"but uniform is declared as float[4] in GLSL program." },
        { "weights", 1.0f,
            L"Type mismatch for uniform \"weights\": Got property of type 'float' in property "
            L"map, but uniform is declared as float[] in GLSL program." },
        { "m3", std::vector<float>(16, 1.0f),
            L"Size mismatch for uniform \"m3\": Got vector of 16 elements in property map, but "
            L"uniform is declared as mat3 in GLSL program." },
        { "v", 1.0f,
            L"Type mismatch for uniform \"v\": Got property of type 'float' in property map, but "
            L"uniform is declared as vec3 in GLSL program." },
        { "b", std::vector<float> { 1.0f },
            L"Type mismatch for uniform \"b\": Got property of type 'std::vector<float" },
    };
    for (const auto& entry : cases) {
        SCOPED_TRACE(entry.uniform);
        // A new capture for each case keeps the count of one line to that case alone.
        const LumfLogCapture capture { base::logging::Channel() };
        setUniformsFromPropertyMap(program(), { { entry.uniform, entry.value } });
        const auto lines = capture.lines();
        ASSERT_EQ(lines.size(), 1u);
        // Only as much of the line is compared as the case gives, since the last text stops in the
        // middle of a type name.
        EXPECT_EQ(lines[0].substr(0, entry.logged.size()), entry.logged);
    }
    // Checked after all the cases, so not one of them may have changed a value.
    EXPECT_EQ(weights(), (std::vector<float> { 9, 9, 9, 9 }));
    EXPECT_EQ(floats("m3", 9), std::vector<float>(9, 9.0f));
    EXPECT_EQ(floats("v", 3), std::vector<float>(3, 9.0f));
    EXPECT_EQ(integer("b"), 0);
}

TEST_F(UniformPropertyMaps, TypesWithoutSetterArePrintedOnStandardError)
{
    const CerrCapture capture;
    // Four floats would fit a mat2, so it is the type that is turned down here and not the size.
    setUniformsFromPropertyMap(program(), { { "m2", std::vector<float> { 1, 2, 3, 4 } } });
    EXPECT_EQ(capture.text(),
        "error: Property \"m2\": Setting matrix uniforms via property map is not supported.\n");
}

} // namespace
} // namespace MIRAVEL::mview
