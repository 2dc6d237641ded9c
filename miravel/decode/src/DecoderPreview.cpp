/*
 * Renders a preview image of a loaded CPU decoder at a requested pixel and physical size. The
 * decoder fills a colour texture and, where it has alpha but no transmission, a separate
 * one-channel alpha texture; both are then packed with size, origin and colour spec.
 */
#include <miravel/decode/DecoderPreview.h>

#include <lumf/decoding/CPUDecoderInterface.h>
#include <lumf/resource/ColorSpec.h>
#include <lumf/resource/PreviewImage.h>

#include <ov/base/ProgressListener.h>

#include <algorithm>

namespace MIRAVEL::decode {

std::shared_ptr<lumf::resource::PreviewImage> computeDecoderPreviewImage(
    const PreviewParameters& parameters,
    const lumf::decoding::v1_9::detail::CPUDecoderInterface& decoder,
    ov::ProgressListener* progress)
{
    // Progress is reported at the start and the end only, and a throwing computation never reaches
    // 1.0.
    if (progress)
        progress->setProgress(0.0);
    const ColorSpecPtr target = decoder.getTargetColorSpec();
    const std::uint64_t channels = target->getNumChannels();
    const lumf::ImageOrigin origin = decoder.getTextureOrigin();
    MIRAVEL_LOG(utils::getGlobalLogger(), base::logging::Severity::info)
        << L"Compute " << target->name.c_str() << L" preview image of size "
        << parameters.widthPixel << L"x" << parameters.heightPixel << L" pixels at "
        << parameters.widthMM << L"x" << parameters.heightMM << L"mm";

    const bool transmission = decoder.hasTransmission();
    // Transmission rules out the alpha image: a decoder reporting both gets a colour image alone.
    const bool wantAlpha = decoder.hasAlpha() && !transmission;
    // Negative sizes are raised to 0 before the unsigned conversion, which would otherwise turn -1
    // into 18446744073709551615.
    const auto width = static_cast<std::uint64_t>(std::max<std::int64_t>(parameters.widthPixel, 0));
    const auto height
        = static_cast<std::uint64_t>(std::max<std::int64_t>(parameters.heightPixel, 0));
    lumf::resource::PreviewImage::Texture colour(width, height, 1, channels);
    lumf::resource::PreviewImage::Texture alpha;
    if (wantAlpha)
        alpha = lumf::resource::PreviewImage::Texture(width, height, 1, 1);

    const int size[2] = { static_cast<int>(width), static_cast<int>(height) };
    const float sizeMM[2] = { parameters.widthMM, parameters.heightMM };
    // A null alpha pointer goes with an absent alpha image, since the default-built texture has no
    // pixels to write to.
    decoder.computePreviewImages({ colour.getData(), channels },
        { wantAlpha ? alpha.getData() : nullptr, 1 }, transmission, size, sizeMM,
        lumf::ImageOrigin(lumf::ImageOrigin::TOP_LEFT));
    if (progress)
        progress->setProgress(1.0);

    const lumf::resource::PreviewImage::SizeMM physical { parameters.widthMM, parameters.heightMM };
    if (wantAlpha)
        return std::make_shared<lumf::resource::PreviewImage>(
            colour, alpha, physical, origin, target);
    return lumf::resource::makePreviewImage(std::move(colour), physical, origin, target);
}

} // namespace MIRAVEL::decode
