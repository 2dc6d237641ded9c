#include <miravel/utils/TextureFiles.h>

#include "TextureFileFailure.h"

#include <utility>

namespace MIRAVEL::utils {

namespace {

// Per thread, so that loads and saves on other threads cannot replace the
// reason before the caller reads it.
thread_local std::string lastFailure;

} // namespace

std::string getLastTextureFileFailure()
{
    return lastFailure;
}

namespace detail {

void setTextureFileFailure(std::string text)
{
    lastFailure = std::move(text);
}

void clearTextureFileFailure()
{
    lastFailure.clear();
}

} // namespace detail

} // namespace MIRAVEL::utils
