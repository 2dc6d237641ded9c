#include <Libraries/Basics/PathText.h>

#include <gtest/gtest.h>

#include <QString>

#include <boost/filesystem/path.hpp>

#include <stdexcept>

using namespace Libraries::Basics;

namespace {

// "/Démo/Ωμέγα/材料 😀" as UTF-8 bytes, as wide text and as a QString.
const std::string nameBytes = "/D\xc3\xa9mo/\xce\xa9\xce\xbc\xce\xad\xce\xb3\xce\xb1/"
                              "\xe6\x9d\x90\xe6\x96\x99 \xf0\x9f\x98\x80";
const std::wstring wideName = L"/D\u00e9mo/\u03a9\u03bc\u03ad\u03b3\u03b1/\u6750\u6599 \U0001F600";

TEST(PathText, EveryFormOfANameIsItsUtf8Bytes)
{
    const QString text = QString::fromUtf8(nameBytes.c_str());
    const std::filesystem::path path(nameBytes);
    const boost::filesystem::path boostPath(nameBytes);

    EXPECT_EQ(toPath(text), path);
    EXPECT_EQ(toPath(wideName), path);
    EXPECT_EQ(toPath(boostPath), path);
    EXPECT_EQ(toBoostPath(path), boostPath);
    EXPECT_EQ(toBoostPath(text), boostPath);
    EXPECT_EQ(toBoostPath(wideName), boostPath);
    EXPECT_EQ(toQString(path), text);
    EXPECT_EQ(toQString(boostPath), text);
    EXPECT_EQ(toWString(path), wideName);
    EXPECT_EQ(toWString(boostPath), wideName);
}

TEST(PathText, NamesThatAreNotUtf8AreShownByteByByteAndTextsNoFileCanHaveAreRefused)
{
    const std::filesystem::path latin1("/caf\xe9");
    EXPECT_EQ(toWString(latin1), L"/caf\u00e9");
    EXPECT_EQ(toQString(latin1), QStringLiteral("/caf\u00e9"));
    EXPECT_THROW(toPath(std::wstring { L'a', wchar_t(0xD800) }), std::range_error);
    EXPECT_THROW(toBoostPath(std::wstring { wchar_t(0xDC00) }), std::range_error);
}

} // namespace
