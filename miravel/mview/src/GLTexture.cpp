/*
 * Keeps a texture as two parts: a host copy of the pixels with its formats and level sizes, and
 * the GL object made from it. The setImage calls all go through setLevels(), which packs the
 * levels into one buffer, and upload() walks that buffer to create the object. Either part can be
 * dropped without the other. Filter and wrap settings are stored and also applied to an existing
 * object, and readImage() copies a level back as floats. Code that binds a texture here puts the
 * former binding back afterwards.
 */
#include <miravel/mview/GLError.h>
#include <miravel/mview/GLTexture.h>

#include <ov/image/Image.h>

#include <GL/glew.h>

#include <cstring>
#include <stdexcept>
#include <type_traits>

namespace MIRAVEL::mview {

namespace {

// The core profile has no luminance formats: one 8-bit channel is GL_R8,
// shown as (L, L, L, 1) through the texture swizzle set at upload.
const GLenum kByteInternal[5] = { 0, GL_R8, 0, GL_RGB, GL_RGBA };
// These tables are indexed by channel count, and 0 marks a count with no format. Two-channel byte
// images are therefore rejected, while two-channel half and float images are accepted.
const GLenum kByteFormat[5] = { 0, GL_RED, 0, GL_RGB, GL_RGBA };
const GLenum kHalfInternal[5] = { 0, GL_R16F, GL_RG16F, GL_RGB16F, GL_RGBA16F };
const GLenum kFloatInternal[5] = { 0, GL_R32F, GL_RG32F, GL_RGB32F, GL_RGBA32F };
const GLenum kPixelFormat[5] = { 0, GL_RED, GL_RG, GL_RGB, GL_RGBA };

[[noreturn]] void unsupportedFormat()
{
    throw std::runtime_error("Texture format not supported");
}

// Fills out with the internal format, the pixel format and the component type, in that order. Any
// T other than uint8_t and half is treated as float.
template <typename T> void chooseFormats(std::uint64_t channels, GLenum (&out)[3])
{
    if (channels < 1 || channels > 4)
        unsupportedFormat();
    if constexpr (std::is_same_v<T, std::uint8_t>) {
        if (kByteInternal[channels] == 0)
            unsupportedFormat();
        out[0] = kByteInternal[channels];
        out[1] = kByteFormat[channels];
        out[2] = GL_UNSIGNED_BYTE;
    } else if constexpr (std::is_same_v<T, Imath::half>) {
        out[0] = kHalfInternal[channels];
        out[1] = kPixelFormat[channels];
        out[2] = GL_HALF_FLOAT;
    } else {
        out[0] = kFloatInternal[channels];
        out[1] = kPixelFormat[channels];
        out[2] = GL_FLOAT;
    }
}

// GL keeps bindings per texture unit, so this reports the one on the active unit.
GLint currentBinding(GLenum target)
{
    GLint name = 0;
    glGetIntegerv(textureBindingQuery(target), &name);
    return name;
}

// Depth formats count as one channel. A format not listed here throws, which ends readImage()
// before the image is resized.
int channelsOfInternalFormat(GLint format)
{
    switch (format) {
    case GL_DEPTH_COMPONENT:
    case GL_DEPTH_COMPONENT16:
    case GL_DEPTH_COMPONENT24:
    case GL_DEPTH_COMPONENT32:
    case GL_DEPTH_COMPONENT32F:
    case GL_R8:
    case GL_R16F:
    case GL_R32F:
        return 1;
    case GL_RG:
    case GL_RG16F:
    case GL_RG32F:
        return 2;
    case GL_RGB:
    case GL_RGB16F:
    case GL_RGB32F:
        return 3;
    case GL_RGBA:
    case GL_RGBA16F:
    case GL_RGBA32F:
        return 4;
    default:
        throw std::runtime_error("Unsupported texture format");
    }
}

bool isDepthFormat(GLint format)
{
    return format == GL_DEPTH_COMPONENT || format == GL_DEPTH_COMPONENT16
        || format == GL_DEPTH_COMPONENT24 || format == GL_DEPTH_COMPONENT32
        || format == GL_DEPTH_COMPONENT32F;
}

} // namespace

// Maps a texture target to the query for its current binding. Targets not listed fall back to the
// 2D query, a single cube face among them, so pass GL_TEXTURE_CUBE_MAP for faces.
unsigned int textureBindingQuery(unsigned int target)
{
    switch (target) {
    case GL_TEXTURE_1D:
        return GL_TEXTURE_BINDING_1D;
    case GL_TEXTURE_3D:
        return GL_TEXTURE_BINDING_3D;
    case GL_TEXTURE_CUBE_MAP:
        return GL_TEXTURE_BINDING_CUBE_MAP;
    case GL_TEXTURE_2D_ARRAY:
        return GL_TEXTURE_BINDING_2D_ARRAY;
    case GL_TEXTURE_2D_MULTISAMPLE:
        // Not in the stated table, but the adopted stage textures of the
        // frame are multisampled and their binding must be kept as well.
        return GL_TEXTURE_BINDING_2D_MULTISAMPLE;
    default:
        return GL_TEXTURE_BINDING_2D;
    }
}

// Frees the host copy but makes no GL call here. The GL object is deleted by releaseGL() or
// release(), while the context is current.
GLTexture::~GLTexture() = default;

// Keeps the host copy, so upload() can build the object again, for example in a new context.
void GLTexture::releaseGL()
{
    if (m_id != 0)
        glDeleteTextures(1, &m_id);
    m_id = 0;
}

void GLTexture::release()
{
    releaseGL();
    freeHostData();
}

void GLTexture::reservedHook()
{
}

bool GLTexture::hasHostData() const
{
    return m_hostData != nullptr;
}

void GLTexture::freeHostData()
{
    m_hostData.reset();
}

// Each image becomes one mipmap level, with level 0 first. The formats come from the first image
// alone, so all images must have its channel count: upload() steps through the buffer using that
// one value.
template <typename T>
void GLTexture::setLevels(
    unsigned int target, const ov::Image<T>* const* images, std::size_t count, bool uploadNow)
{
    // Also keeps images[0] below from being read when the list is empty.
    if (count == 0)
        unsupportedFormat();
    GLenum formats[3];
    chooseFormats<T>(images[0]->getChannels(), formats);

    std::size_t elements = 0;
    for (std::size_t i = 0; i < count; ++i)
        elements += static_cast<std::size_t>(images[i]->getElementCount());
    // Formats and buffer are settled before any member changes, so an unsupported format leaves
    // the texture as it was.
    auto data = std::make_unique<std::uint8_t[]>(elements * sizeof(T));

    m_internalFormat = formats[0];
    m_pixelFormat = formats[1];
    m_componentType = formats[2];
    m_target = target;
    m_componentSize = static_cast<int>(sizeof(T));
    m_channels = static_cast<int>(images[0]->getChannels());
    m_levelWidths.resize(count);
    m_levelHeights.resize(count);
    m_levelDepths.resize(count);
    std::size_t offset = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const ov::Image<T>& image = *images[i];
        m_levelWidths[i] = static_cast<int>(static_cast<std::uint32_t>(image.getWidth()));
        m_levelHeights[i] = static_cast<int>(static_cast<std::uint32_t>(image.getHeight()));
        m_levelDepths[i] = static_cast<int>(static_cast<std::uint32_t>(image.getDepth()));
        const std::size_t bytes = static_cast<std::size_t>(image.getElementCount()) * sizeof(T);
        // An empty image may have no data pointer, and memcpy must not be given a null pointer
        // even for zero bytes.
        if (bytes != 0)
            std::memcpy(data.get() + offset, image.getData(), bytes);
        offset += bytes;
    }
    m_hostData = std::move(data);
    // Without uploadNow no GL call is made, so the pixels can be set before a context exists and
    // uploaded later.
    if (uploadNow)
        upload();
}

void GLTexture::setImageByte(
    unsigned int target, const ov::Image<std::uint8_t>& image, bool uploadNow)
{
    const ov::Image<std::uint8_t>* images[1] = { &image };
    setLevels(target, images, 1, uploadNow);
}

void GLTexture::setImageHalf(
    unsigned int target, const ov::Image<Imath::half>& image, bool uploadNow)
{
    const ov::Image<Imath::half>* images[1] = { &image };
    setLevels(target, images, 1, uploadNow);
}

void GLTexture::setImageFloat(unsigned int target, const ov::Image<float>& image, bool uploadNow)
{
    const ov::Image<float>* images[1] = { &image };
    setLevels(target, images, 1, uploadNow);
}

namespace {
// The pointers refer to the caller's images and are used only until setLevels() has copied the
// pixels. An empty vector gives a count of 0, which setLevels() rejects.
template <typename T>
std::vector<const ov::Image<T>*> pointersTo(const std::vector<ov::Image<T>>& images)
{
    std::vector<const ov::Image<T>*> pointers;
    for (const ov::Image<T>& image : images)
        pointers.push_back(&image);
    return pointers;
}
} // namespace

void GLTexture::setImageArrayByte(
    unsigned int target, const std::vector<ov::Image<std::uint8_t>>& images, bool uploadNow)
{
    const auto pointers = pointersTo(images);
    setLevels(target, pointers.data(), pointers.size(), uploadNow);
}

void GLTexture::setImageArrayHalf(
    unsigned int target, const std::vector<ov::Image<Imath::half>>& images, bool uploadNow)
{
    const auto pointers = pointersTo(images);
    setLevels(target, pointers.data(), pointers.size(), uploadNow);
}

void GLTexture::setImageArrayFloat(
    unsigned int target, const std::vector<ov::Image<float>>& images, bool uploadNow)
{
    const auto pointers = pointersTo(images);
    setLevels(target, pointers.data(), pointers.size(), uploadNow);
}

// Creates a new GL object from the host copy and the stored settings. Any earlier object is
// deleted first, so repeated uploads do not pile up textures, but the id may change. Unit 0 is the
// active unit afterwards.
void GLTexture::upload()
{
    releaseGL();
    clearGLError("GLTexture::upload");
    glGenTextures(1, &m_id);
    checkGLError("Create texture");
    // Must come before the binding query: the query, the bind and the restore at the end all have
    // to act on the same unit.
    glActiveTexture(GL_TEXTURE0);
    const GLint previous = currentBinding(m_target);
    checkGLError("Get current texture binding");
    glBindTexture(m_target, m_id);
    checkGLError("Bind texture");

    glTexParameteri(m_target, GL_TEXTURE_MAG_FILTER, static_cast<GLint>(m_magFilter));
    glTexParameteri(m_target, GL_TEXTURE_MIN_FILTER, static_cast<GLint>(m_minFilter));
    // Anisotropy is an extension: asked for only where the driver has it.
    if (m_minFilter == GL_LINEAR_MIPMAP_LINEAR && GLEW_EXT_texture_filter_anisotropic) {
        // Half of the driver's limit is used: a maximum of 16 gives 8.
        GLfloat maximum = 1.0f;
        glGetFloatv(GL_MAX_TEXTURE_MAX_ANISOTROPY_EXT, &maximum);
        glTexParameterf(m_target, GL_TEXTURE_MAX_ANISOTROPY_EXT, maximum / 2.0f);
    }
    glTexParameteri(m_target, GL_TEXTURE_WRAP_S, static_cast<GLint>(m_wrapS));
    // A 1D texture has only the S direction, and the R direction applies neither to 2D textures
    // nor to 2D arrays.
    if (m_target != GL_TEXTURE_1D)
        glTexParameteri(m_target, GL_TEXTURE_WRAP_T, static_cast<GLint>(m_wrapT));
    if (m_target != GL_TEXTURE_1D && m_target != GL_TEXTURE_2D && m_target != GL_TEXTURE_2D_ARRAY)
        glTexParameteri(m_target, GL_TEXTURE_WRAP_R, static_cast<GLint>(m_wrapR));
    if (m_internalFormat == GL_R8) {
        const GLint swizzle[4] = { GL_RED, GL_RED, GL_RED, GL_ONE };
        glTexParameteriv(m_target, GL_TEXTURE_SWIZZLE_RGBA, swizzle);
    }
    checkGLError("Set texture parameters");
    const std::size_t levels = m_levelWidths.size();
    // GL otherwise expects a chain down to 1x1 and treats a shorter one as incomplete under a
    // mipmap filter. Three levels give a maximum level of 2.
    if (levels >= 2)
        glTexParameteri(m_target, GL_TEXTURE_MAX_LEVEL, static_cast<GLint>(levels - 1));

    clearGLError("GLTexture::upload");
    // Rows in the host buffer have no padding. With GL's default alignment of 4, a row of 5 RGB
    // byte pixels would be read as 16 bytes instead of 15 and the image would skew. The setting is
    // not put back.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    checkGLError("glPixelStorei");

    // Null after freeHostData(). glTexImage then reserves storage of the recorded sizes with
    // undefined content.
    const std::uint8_t* position = m_hostData.get();
    for (std::size_t i = 0; i < levels; ++i) {
        const GLint level = static_cast<GLint>(i);
        const GLint internal = static_cast<GLint>(m_internalFormat);
        switch (m_target) {
        case GL_TEXTURE_1D:
            glTexImage1D(m_target, level, internal, m_levelWidths[i], 0, m_pixelFormat,
                m_componentType, position);
            checkGLError("glTexImage1D");
            break;
        case GL_TEXTURE_2D:
            glTexImage2D(m_target, level, internal, m_levelWidths[i], m_levelHeights[i], 0,
                m_pixelFormat, m_componentType, position);
            checkGLError("glTexImage2D");
            break;
        case GL_TEXTURE_3D:
        // For a 2D array the depth of the image is the number of layers.
        case GL_TEXTURE_2D_ARRAY:
            glTexImage3D(m_target, level, internal, m_levelWidths[i], m_levelHeights[i],
                m_levelDepths[i], 0, m_pixelFormat, m_componentType, position);
            checkGLError("glTexImage3D");
            break;
        // Cube maps and multisampled textures end here too. The old binding is restored by hand
        // because the throw skips the end of the function.
        default:
            glBindTexture(m_target, static_cast<GLuint>(previous));
            throw std::runtime_error("Unsupported texture target");
        }
        // Moves to the next level, and must match the byte count setLevels() copied: a 4x4x1 level
        // with 4 byte channels advances by 64. A null position stays null, so the later levels are
        // reserved as well.
        if (position)
            position += static_cast<std::size_t>(m_channels)
                * static_cast<std::size_t>(m_componentSize)
                * static_cast<std::size_t>(m_levelWidths[i])
                * static_cast<std::size_t>(m_levelHeights[i])
                * static_cast<std::size_t>(m_levelDepths[i]);
    }
    // Mipmaps are derived only from a single image under a mipmap filter; levels supplied by the
    // caller are kept. This has to follow the loop, since level 0 is the source.
    if (levels == 1 && m_minFilter != GL_NEAREST && m_minFilter != GL_LINEAR) {
        glGenerateMipmap(m_target);
        checkGLError("glGenerateMipmap");
    }
    if (static_cast<GLuint>(previous) != m_id)
        glBindTexture(m_target, static_cast<GLuint>(previous));
}

// Without a GL object there is nothing to change: the caller has already stored the value, and
// upload() applies it.
void GLTexture::setParameter(unsigned int name, int value)
{
    if (m_id == 0)
        return;
    ScopedTextureBinding binding(*this, false);
    clearGLError("GLTexture::setParameter");
    glTexParameteri(m_target, name, value);
    checkGLError("Set texture parameter");
}

void GLTexture::setMagFilter(unsigned int filter)
{
    m_magFilter = filter;
    setParameter(GL_TEXTURE_MAG_FILTER, static_cast<int>(filter));
}

// Changes the filter only. Mipmaps and anisotropy are set up in upload() from the filter stored at
// that time, so choose a mipmap filter before uploading a single image.
void GLTexture::setMinFilter(unsigned int filter)
{
    m_minFilter = filter;
    setParameter(GL_TEXTURE_MIN_FILTER, static_cast<int>(filter));
}

void GLTexture::setWrapS(unsigned int wrap)
{
    m_wrapS = wrap;
    setParameter(GL_TEXTURE_WRAP_S, static_cast<int>(wrap));
}

void GLTexture::setWrapT(unsigned int wrap)
{
    m_wrapT = wrap;
    setParameter(GL_TEXTURE_WRAP_T, static_cast<int>(wrap));
}

void GLTexture::setWrapR(unsigned int wrap)
{
    m_wrapR = wrap;
    setParameter(GL_TEXTURE_WRAP_R, static_cast<int>(wrap));
}

// Takes over an existing GL texture, which releaseGL() will later delete like one made here. It
// must not be the id already held, because that one is deleted first. The host copy and level
// sizes stay untouched and do not describe the adopted texture.
void GLTexture::adopt(unsigned int texture, unsigned int target)
{
    releaseGL();
    m_id = texture;
    m_target = target;
}

// Reads one level as floats into image, resized to width, height, depth and channels. A negative
// target means the texture's own. Returns false if there is no GL object; an unsupported format
// throws.
bool GLTexture::readImage(ov::Image<float>& image, int level, int target)
{
    if (m_id == 0)
        return false;
    const GLenum readTarget = target < 0 ? m_target : static_cast<GLenum>(target);
    // A cube face is read through its own target but bound as the cube map.
    const GLenum bindTarget = readTarget >= GL_TEXTURE_CUBE_MAP_POSITIVE_X
            && readTarget <= GL_TEXTURE_CUBE_MAP_NEGATIVE_Z
        ? GL_TEXTURE_CUBE_MAP
        : readTarget;
    clearGLError("GLTexture::readImage");
    const GLint previous = currentBinding(bindTarget);
    checkGLError("Get current texture binding");
    // Restores the binding on every way out, including a throw from the checks below.
    // ScopedTextureBinding would use the texture's own target, which may differ from bindTarget.
    struct Restore {
        GLenum target;
        GLint previous;
        GLuint id;
        ~Restore()
        {
            if (static_cast<GLuint>(previous) != id)
                glBindTexture(target, static_cast<GLuint>(previous));
        }
    } restore { bindTarget, previous, m_id };
    if (static_cast<GLuint>(previous) != m_id) {
        glBindTexture(bindTarget, m_id);
        checkGLError("Bind texture");
    }
    GLint width = 0, height = 0, depth = 0, format = 0;
    glGetTexLevelParameteriv(readTarget, level, GL_TEXTURE_WIDTH, &width);
    glGetTexLevelParameteriv(readTarget, level, GL_TEXTURE_HEIGHT, &height);
    glGetTexLevelParameteriv(readTarget, level, GL_TEXTURE_DEPTH, &depth);
    glGetTexLevelParameteriv(readTarget, level, GL_TEXTURE_INTERNAL_FORMAT, &format);
    checkGLError("glGetTexLevelParameteriv");

    const int channels = channelsOfInternalFormat(format);
    GLenum readFormat = kPixelFormat[channels];
    // A depth format has one channel, so the table gave GL_RED, which GL refuses for depth data.
    if (isDepthFormat(format))
        readFormat = GL_DEPTH_COMPONENT;
    // Has to precede glGetTexImage(), which writes straight into this storage. A 4x2 RGB level
    // becomes { 4, 2, 1, 3 }, that is 24 floats.
    image.resize({ static_cast<std::uint64_t>(width), static_cast<std::uint64_t>(height),
        static_cast<std::uint64_t>(depth), static_cast<std::uint64_t>(channels) });
    // Makes GL write rows without padding, as the image size assumes. The setting stays in force
    // afterwards.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(readTarget, level, readFormat, GL_FLOAT, image.getData());
    checkGLError("glGetTexImage");
    return true;
}

// Binds the texture for the lifetime of this object, on the unit active now. That unit must be
// active again at destruction, or the old binding is restored on the wrong one. With force the
// bind call is made even if the texture is already bound.
ScopedTextureBinding::ScopedTextureBinding(const GLTexture& texture, bool force)
    : m_texture(texture)
{
    GLint previous = 0;
    glGetIntegerv(textureBindingQuery(texture.getTarget()), &previous);
    m_previous = static_cast<unsigned int>(previous);
    if (force || m_previous != texture.getId())
        glBindTexture(texture.getTarget(), texture.getId());
}

ScopedTextureBinding::~ScopedTextureBinding()
{
    // If the texture was bound beforehand there is nothing to undo, even after a forced bind.
    if (m_previous != m_texture.getId())
        glBindTexture(m_texture.getTarget(), m_previous);
}

} // namespace MIRAVEL::mview
