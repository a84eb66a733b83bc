#include <QApplication>

#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    // CTest lists the tests before it sets the test environment; without a
    // display the application could not even start for the listing.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QApplication::setApplicationDisplayName(QStringLiteral("NoctevaEditor"));
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
