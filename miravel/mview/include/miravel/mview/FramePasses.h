#pragma once

namespace MIRAVEL::mview {

/// The face culling the transparent passes last set, so that GL hears of
/// a change only: glEnable/glDisable of GL_CULL_FACE when the enable flag
/// changes, glCullFace when the face changes. Its owner gives the first
/// values, which must be GL's state at that time.
class FaceCullingState {
public:
    FaceCullingState(unsigned int face, bool enabled)
        : m_face(face)
        , m_enabled(enabled)
    {
    }
    void set(unsigned int face, bool enable);
    unsigned int getFace() const { return m_face; }
    bool isEnabled() const { return m_enabled; }

private:
    unsigned int m_face;
    bool m_enabled;
};

} // namespace MIRAVEL::mview
