// Two costs of the material views:
// - adding 5,000 descriptors with random names to a list, sorted (target:
//   under 100 ms), against std::stable_sort of the same entries with the
//   same comparator, the floor of putting them in order;
// - packing a 1024 x 1024 RGBA float picture into ARGB32 (target: at least
//   100 Mpixel/s), against a memcpy of the same floats.

#include <Libraries/Materials/MaterialLists/MaterialList.h>
#include <Libraries/Materials/Thumbnails/Thumbnail.h>

#include <miravel/utils/Texture.h>

#include <BenchTiming.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <random>
#include <vector>

using namespace Libraries::Materials;

namespace {

std::vector<Descriptor::MaterialDescriptorPtr> randomDescriptors(std::size_t count)
{
    std::mt19937 random(60);
    std::uniform_int_distribution<int> letter(0, 51);
    std::uniform_int_distribution<int> length(3, 16);
    std::vector<Descriptor::MaterialDescriptorPtr> descriptors;
    for (std::size_t i = 0; i < count; ++i) {
        std::wstring name;
        for (int n = length(random); n > 0; --n) {
            const int l = letter(random);
            name.push_back(static_cast<wchar_t>(l < 26 ? L'a' + l : L'A' + l - 26));
        }
        auto descriptor = std::make_shared<Descriptor::SingleMaterialDescriptor>();
        descriptor->setName(name);
        descriptors.push_back(descriptor);
    }
    return descriptors;
}

} // namespace

int main()
{
    const auto descriptors = randomDescriptors(5000);
    std::size_t sink = 0;
    const auto [adding, sorting] = ov::bench::bestOfAlternating(
        5,
        [&] {
            MaterialLists::MaterialList list;
            for (const auto& descriptor : descriptors)
                list.addMaterial(descriptor, true, false);
            sink += static_cast<std::size_t>(list.getMaterialCount());
        },
        [&] {
            std::vector<MaterialLists::MaterialListEntryPtr> entries;
            entries.reserve(descriptors.size());
            for (const auto& descriptor : descriptors)
                entries.push_back(std::make_shared<MaterialLists::MaterialListEntry>(descriptor));
            std::stable_sort(entries.begin(), entries.end(),
                [](const auto& a, const auto& b) { return MaterialLists::isSortedBefore(*a, *b); });
            sink += entries.size();
        });
    std::printf("5000 sorted adds: %.2f ms (target < 100 ms)\n", adding * 1e3);
    std::printf(
        "stable_sort of the same entries: %.2f ms, ratio %.2f\n", sorting * 1e3, adding / sorting);

    constexpr std::size_t side = 1024;
    MIRAVEL::utils::Texture<float> picture(side, side, 1, 4);
    std::mt19937 random(7);
    std::uniform_real_distribution<float> spread(-0.1f, 1.1f);
    std::generate(
        picture.getData(), picture.getData() + side * side * 4, [&] { return spread(random); });
    std::vector<float> copy(side * side * 4);
    const auto [packing, copying] = ov::bench::bestOfAlternating(
        7,
        [&] {
            const QImage image = Thumbnails::toArgb32Image(picture);
            sink += image.pixel(3, 3);
        },
        [&] {
            std::memcpy(copy.data(), picture.getData(), copy.size() * sizeof(float));
            sink += static_cast<std::size_t>(copy[12] > 0.5f);
        });
    const double megapixels = static_cast<double>(side * side) / 1e6;
    std::printf("ARGB32 packing of 1024 x 1024 RGBA: %.1f Mpixel/s (target >= 100)\n",
        megapixels / packing);
    std::printf("memcpy of the same floats: %.1f Mpixel/s, ratio %.2f   [%zu]\n",
        megapixels / copying, packing / copying, sink & 1);
    return 0;
}
