#pragma once

#include <ov/base/Demangle.h>
#include <ov/base/Error.h>

#include <gtest/gtest.h>

#include <exception>
#include <functional>
#include <initializer_list>
#include <string>

/// Checks that failures belong to the bad-input exception family, for the
/// tests of every library that throws one of its areas.
namespace ov::testing {

/// Whether `error` is caught as an E.
template <typename E> bool isA(const std::exception_ptr& error)
{
    try {
        std::rethrow_exception(error);
    } catch (const E&) {
        return true;
    } catch (...) {
        return false;
    }
}

/// One way to fail: `fail` must throw something caught as the standard
/// exception `isStandardType` tests for; bad input must also be of the
/// family, a mistake of the calling code must not. An empty message is not
/// checked.
struct FailureCase {
    const char* what;
    std::function<void()> fail;
    bool (*isStandardType)(const std::exception_ptr&);
    bool isBadInput;
    std::string message = {};
};

/// Runs every case: bad input is caught as its standard type, as `Area` and
/// as ov::Error, all with the one message; anything else is caught as its
/// standard type only.
template <typename Area> void expectFamilyMembership(std::initializer_list<FailureCase> cases)
{
    for (const FailureCase& c : cases) {
        SCOPED_TRACE(c.what);
        std::exception_ptr error;
        try {
            c.fail();
        } catch (...) {
            error = std::current_exception();
        }
        ASSERT_NE(error, nullptr) << "nothing thrown";
        EXPECT_TRUE(c.isStandardType(error));
        EXPECT_EQ(isA<Area>(error), c.isBadInput) << ov::typeName<Area>();
        EXPECT_EQ(isA<ov::Error>(error), c.isBadInput);
        if (!c.message.empty()) {
            try {
                std::rethrow_exception(error);
            } catch (const std::exception& e) {
                EXPECT_EQ(std::string(e.what()), c.message);
            } catch (...) {
            }
        }
    }
}

} // namespace ov::testing
