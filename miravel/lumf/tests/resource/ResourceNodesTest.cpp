#include <lumf/resource/Resource.h>

#include <gtest/gtest.h>

namespace lumf::resource {
namespace {

TEST(ResourceNodes, NullLookupOperatorFails)
{
    Resource resource;
    EXPECT_FALSE(resource.initFromNode(nullptr, false, false));
}

} // namespace
} // namespace lumf::resource
