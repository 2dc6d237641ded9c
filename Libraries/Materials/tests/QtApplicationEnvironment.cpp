// The one QApplication of this test program, made before the first test and
// destroyed after the last: pixmaps need it, and Qt allows one at a time.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLocale>

#include <cstdlib>
#include <ctime>
#include <memory>
#include <string>

namespace {

class QtApplicationEnvironment final : public ::testing::Environment {
public:
    void SetUp() override
    {
        // Dates are shown in the system locale's short format: fix the
        // locale and the zone before Qt reads them. Qt knows the name without
        // generated C locales, the C++ library does not: the variable is
        // only set while Qt takes in the system locale, which it keeps.
        const char* previous = std::getenv("LC_ALL");
        const std::string kept = previous ? previous : "";
        setenv("LC_ALL", "en_US.UTF-8", 1);
        setenv("TZ", "UTC", 1);
        tzset();
        m_application = std::make_unique<QApplication>(m_argc, m_argv);
        (void)QLocale::system().name();
        if (previous)
            setenv("LC_ALL", kept.c_str(), 1);
        else
            unsetenv("LC_ALL");
    }
    void TearDown() override { m_application.reset(); }

private:
    int m_argc = 1;
    char m_name[16] = "materials-tests";
    char* m_argv[2] = { m_name, nullptr };
    std::unique_ptr<QApplication> m_application;
};

const auto* const registered = ::testing::AddGlobalTestEnvironment(new QtApplicationEnvironment);

} // namespace
