#include <Libraries/Basics/PathText.h>

#include <ov/base/PathText.h>

#include <gtest/gtest.h>

#include <QString>

#include <boost/filesystem/path.hpp>

#include <functional>
#include <stdexcept>

using namespace Libraries::Basics;

namespace {

// "/Démo/Ωμέγα/材料 😀" as UTF-8 bytes, as wide text and as a QString.
const std::string nameBytes = "/D\xc3\xa9mo/\xce\xa9\xce\xbc\xce\xad\xce\xb3\xce\xb1/"
                              "\xe6\x9d\x90\xe6\x96\x99 \xf0\x9f\x98\x80";
const std::wstring wideName = L"/D\u00e9mo/\u03a9\u03bc\u03ad\u03b3\u03b1/\u6750\u6599 \U0001F600";

void expectNameError(const std::function<void()>& convert, const std::filesystem::path& path)
{
    try {
        convert();
        ADD_FAILURE() << "no exception";
    } catch (const ov::NameNotUtf8Error& error) {
        EXPECT_EQ(error.path(), path);
    }
}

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
    EXPECT_EQ(toDisplayQString(path), text);
}

TEST(PathText, NamesThatAreNotUtf8PassThroughWideTextsAndAreRefusedAsQStrings)
{
    // Beside a name whose bytes are not UTF-8 lie the names it would turn
    // into if read as Latin-1 or as Qt shows it.
    const std::string names[] = { "/d/Caf\xe9", "/d/Caf\xc3", "/d/\xff\xfe" };
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        const std::filesystem::path path(name);
        const boost::filesystem::path boostPath(name);
        EXPECT_EQ(toPath(toWString(path)), path);
        EXPECT_EQ(toBoostPath(toWString(boostPath)), boostPath);
        expectNameError([&] { toQString(path); }, path);
        expectNameError([&] { toQString(boostPath); }, path);
        // Shown, each byte that is not UTF-8 is a replacement character; given
        // back, such a text is refused rather than read as another name.
        const QString shown = toDisplayQString(path);
        EXPECT_TRUE(shown.startsWith(QStringLiteral("/d/")));
        EXPECT_TRUE(shown.contains(QChar(QChar::ReplacementCharacter)));
        EXPECT_EQ(toDisplayQString(boostPath), shown);
        expectNameError([&] { toPath(shown); }, std::filesystem::path(shown.toStdString()));
        expectNameError([&] { toBoostPath(shown); }, std::filesystem::path(shown.toStdString()));
    }
    // Neither does a QString holding a lone surrogate name a file.
    const QString lone = QStringLiteral("/d/Caf") + QChar(0xDCE9);
    EXPECT_THROW(toPath(lone), ov::NameNotUtf8Error);
    // A character above U+FFFF is a pair of surrogates, not a lone one.
    EXPECT_EQ(
        toPath(QString::fromUtf8("\xf0\x9f\x98\x80")), std::filesystem::path("\xf0\x9f\x98\x80"));
}

TEST(PathText, TextsNoFileCanHaveAreRefused)
{
    EXPECT_THROW(toPath(std::wstring { L'a', wchar_t(0xD800) }), std::range_error);
    EXPECT_THROW(toBoostPath(std::wstring { wchar_t(0xDC00) }), std::range_error);
}

} // namespace
