#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <utility>

/// A named call that must throw the stride error.
using StrideErrorCase = std::pair<std::string, std::function<void()>>;

/// Runs the call and checks that it throws std::runtime_error "Stride of
/// given range is too small"; the caller then checks that nothing was written.
inline void expectStrideError(const StrideErrorCase& strideCase)
{
    try {
        strideCase.second();
        ADD_FAILURE() << strideCase.first << ": no exception";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "Stride of given range is too small") << strideCase.first;
    }
}
