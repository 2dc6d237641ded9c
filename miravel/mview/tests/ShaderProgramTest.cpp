/*
 * Exercises compiling, linking, relinking and uniform access of a shader program on a GL context.
 * The fixture connects one vertex and one fragment stage to a program but leaves linking to the
 * tests, which trigger it through link or use. Failures are expected as exceptions with a zero id,
 * and call counts show when a relink really happens.
 */
#include "GLCallCounter.h"
#include "HeadlessGL.h"

#include <miravel/mview/GLSLShader.h>
#include <miravel/mview/GLSLShaderProgram.h>

#include <GL/glew.h>

#include <stdexcept>

namespace MIRAVEL::mview {
namespace {

const char* const kVertex = "#version 330\nin vec3 in_vertex;\n"
                            "void main() { gl_Position = vec4(in_vertex, 1.0); }\n";
// Both uniforms feed the output, so the linker keeps them active. Reading the last element,
// weights[3], keeps the array at its full size of 4.
const char* const kTintedFragment
    = "#version 330\nuniform float weights[4];\nuniform vec3 tint;\n"
      "out vec4 FragColor;\n"
      "void main() { FragColor = vec4(tint * (weights[0] + weights[3]), "
      "1.0); }\n";

class ShaderPrograms : public test::GLTest {
protected:
    void SetUp() override
    {
        test::GLTest::SetUp();
        if (IsSkipped())
            return;
        m_vertex.setSource(kVertex);
        m_fragment.setSource(kTintedFragment);
        m_program.setVertexShader(&m_vertex);
        m_program.setFragmentShader(&m_fragment);
        m_program.setAttributeNames({ "in_vertex" });
    }
    void TearDown() override
    {
        if (!IsSkipped())
            m_program.unbind();
        test::GLTest::TearDown();
    }

    // The program is given pointers to these shaders. It is declared last and therefore destroyed
    // first, while both are still alive.
    GLSLShader m_vertex { GL_VERTEX_SHADER };
    GLSLShader m_fragment { GL_FRAGMENT_SHADER };
    GLSLShaderProgram m_program;
};

TEST_F(ShaderPrograms, WithoutAVertexStageNothingIsLinked)
{
    GLSLShaderProgram program;
    program.setFragmentShader(&m_fragment);
    std::string log;
    try {
        program.link(log);
        FAIL() << "no exception";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "ShaderProgram: Requires at least a vertex shader!");
    }
    EXPECT_EQ(program.getId(), 0u);
}

TEST_F(ShaderPrograms, ACompileErrorNamesTheStageAndTheDriverLog)
{
    // The broken source is set before the first use, so the compile error surfaces from use
    // itself.
    m_fragment.setSource("#version 330\nvoid main() { undeclared = 1.0; }\n");
    try {
        m_program.use();
        FAIL() << "no exception";
    } catch (const std::runtime_error& error) {
        const std::string text = error.what();
        // Searching backwards from position 0 can match only at the start, which makes this a
        // prefix test. The driver's own text varies, so the next check asks only that something
        // follows the prefix.
        EXPECT_EQ(text.rfind("Cannot compile fragment shader: ", 0), 0u) << text;
        EXPECT_GT(text.size(), std::string("Cannot compile fragment shader: ").size());
    }
    EXPECT_EQ(m_fragment.getId(), 0u);
}

TEST_F(ShaderPrograms, TheLinkLogListsArraysWithoutTheirSuffix)
{
    std::string log;
    m_program.link(log);
    EXPECT_NE(log.find("Link status: 1\n"), std::string::npos) << log;
    // GL reports an active array under the name of its first element, weights[0]; the log is
    // expected to show the size with the type and the bare name.
    EXPECT_NE(log.find("float[4] weights"), std::string::npos) << log;
    EXPECT_NE(log.find("vec3 tint"), std::string::npos) << log;
    EXPECT_NE(log.find("  Active attributes: 1\n"), std::string::npos) << log;
}

TEST_F(ShaderPrograms, AStageSetterUnlinksAndTheNextUseRelinks)
{
    m_program.use();
    const unsigned int first = m_program.getId();
    ASSERT_NE(first, 0u);
    EXPECT_GE(m_program.getUniformLocation("tint"), 0);

    // Setting the very same shader again is enough to drop the linked program, so callers must
    // fetch ids and uniform locations anew afterwards.
    m_program.setFragmentShader(&m_fragment);
    EXPECT_EQ(m_program.getId(), 0u);
    // The counter starts after the first use, so it sees only the relink: one link and a compile
    // of both stages, although just one was set.
    test::GLCallCounter calls;
    m_program.use();
    EXPECT_NE(m_program.getId(), 0u);
    EXPECT_EQ(calls.count("glLinkProgram"), 1);
    EXPECT_EQ(calls.count("glCompileShader"), 2);
}

TEST_F(ShaderPrograms, AnInactiveUniformSetsAndBindsNothing)
{
    m_program.use();
    EXPECT_EQ(m_program.getUniformLocation("missing"), -1);
    const float value[3] = { 1, 2, 3 };
    // GL silently ignores a uniform set at location -1, so this must raise no error.
    m_program.setUniform3f(m_program.getUniformLocation("missing"), value);

    GLuint texture = 0;
    glGenTextures(1, &texture);
    // The binding query below reads the active unit, so unit 3 is selected and emptied first; a
    // texture bound by mistake would then show up as non-zero.
    glActiveTexture(GL_TEXTURE3);
    glBindTexture(GL_TEXTURE_2D, 0);
    m_program.setTexture("missing", GL_TEXTURE_2D, GL_TEXTURE3, texture, 0);
    GLint bound = -1;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    EXPECT_EQ(bound, 0);
    glActiveTexture(GL_TEXTURE0);
    glDeleteTextures(1, &texture);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(ShaderPrograms, UniformsReadBackAsSet)
{
    m_program.use();
    const float tint[3] = { 0.25f, 0.5f, 0.75f };
    m_program.setUniform3f(m_program.getUniformLocation("tint"), tint);
    m_program.setUniform1fArray(m_program.getUniformLocation("weights"), { 1, 2, 3, 4 });
    float read[4] = {};
    glGetUniformfv(m_program.getId(), m_program.getUniformLocation("tint"), read);
    EXPECT_FLOAT_EQ(read[2], 0.75f);
    // Each array element can be queried by its own name and returns a single float, so the fourth
    // value set, 4, arrives in read[0].
    glGetUniformfv(m_program.getId(), glGetUniformLocation(m_program.getId(), "weights[3]"), read);
    EXPECT_FLOAT_EQ(read[0], 4.0f);
}

} // namespace
} // namespace MIRAVEL::mview
