/*
 * Checks that a data root set as an application property is used, in a program that has already
 * created its QCoreApplication.
 */
#include <Libraries/Basics/DataPaths.h>

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QVariant>

using namespace Libraries::Basics;

TEST(DataRootProperty, ARelativeRootKeepsItsFormWithoutATrailingDot)
{
    QCoreApplication* application = QCoreApplication::instance();
    ASSERT_NE(application, nullptr);
    application->setProperty("DataRootPath", QString("rel/dir/."));
    EXPECT_EQ(getDataRootPath(), std::filesystem::path("rel/dir"));
    EXPECT_EQ(getDataPath("Data\\Lumf"), std::filesystem::path("rel/dir/Data/Lumf"));
    // An invalid QVariant removes the dynamic property, so the lookup returns to the executable's
    // folder.
    application->setProperty("DataRootPath", QVariant());
    EXPECT_EQ(getDataRootPath(),
        std::filesystem::canonical(QCoreApplication::applicationDirPath().toStdString()));
}
