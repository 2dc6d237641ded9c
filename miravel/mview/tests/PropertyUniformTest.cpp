/*
 * Checks that a property value reaches a mat3 uniform only when it holds nine floats. The fixture
 * activates a small program and fills the matrix with 2s; each test then sets the uniform from a
 * property and reads it back from GL. A value that does not fit must be reported on stderr and
 * leave the 2s in place.
 */
#include "FullScreenProgram.h"
#include "HeadlessGL.h"

#include <miravel/mview/PropertyUniform.h>

#include <GL/glew.h>

#include <array>

namespace MIRAVEL::mview {
namespace {

class PropertyUniforms : public test::GLTest {
protected:
    void SetUp() override
    {
        test::GLTest::SetUp();
        // The base class may skip the test, and a skip does not leave this method by itself. The
        // GL calls below must not run then.
        if (IsSkipped())
            return;
        // The program has to be active before any upload, as `glUniformMatrix3fv` writes to the
        // current program.
        m_program.program().use();
        m_location = m_program.program().getUniformLocation("m33_test");
        ASSERT_GE(m_location, 0);
        const float start[9] = { 2, 2, 2, 2, 2, 2, 2, 2, 2 };
        glUniformMatrix3fv(m_location, 1, GL_FALSE, start);
    }
    void TearDown() override
    {
        if (!IsSkipped())
            m_program.program().unbind();
        test::GLTest::TearDown();
    }
    std::array<float, 9> current()
    {
        std::array<float, 9> values {};
        glGetUniformfv(m_program.program().getId(), m_location, values.data());
        return values;
    }

    // The matrix has to contribute to the output colour, since an unused uniform may be removed by
    // the GLSL compiler and would then have the location -1.
    test::FullScreenProgram m_program { "uniform mat3 m33_test;\nvoid main() { FragColor = "
                                        "vec4(m33_test[0] + m33_test[2], 1.0); }\n" };
    int m_location = -1;
};

TEST_F(PropertyUniforms, NineFloatsSetTheMatrix)
{
    setMatrix3UniformFromProperty(
        m_location, std::vector<float> { 1, 0, 0, 0, 1, 0, 0, 0, 1 }, "mat3", "m33_test");
    EXPECT_EQ(current(), (std::array<float, 9> { 1, 0, 0, 0, 1, 0, 0, 0, 1 }));
}

TEST_F(PropertyUniforms, MismatchesArePrintedAndChangeNothing)
{
    const struct {
        const char* title;
        lumf::decoding::v1_9::detail::UniformValue value;
        std::string printed;
    } cases[] = {
        { "sixteen floats", std::vector<float>(16, 1.0f),
            "error: Size mismatch for uniform \"m33_test\": Got vector of 16 elements in "
            "property map, but uniform is declared as mat3 in GLSL program.\n" },
        { "a single float", 1.5f,
            "error: Type mismatch for uniform \"m33_test\": Got property of type 'float' in "
            "property map, but uniform is declared as mat3 in GLSL program.\n" },
    };
    for (const auto& entry : cases) {
        testing::internal::CaptureStderr();
        setMatrix3UniformFromProperty(m_location, entry.value, "mat3", "m33_test");
        EXPECT_EQ(testing::internal::GetCapturedStderr(), entry.printed) << entry.title;
        // The middle element still holds the start value 2, whereas either rejected value would
        // have brought 1 or 1.5.
        EXPECT_EQ(current()[4], 2.0f) << entry.title;
    }
}

} // namespace
} // namespace MIRAVEL::mview
