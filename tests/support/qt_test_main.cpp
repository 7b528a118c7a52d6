#include <gtest/gtest.h>
#include <QCoreApplication>

// Link tests run inside a QCoreApplication so Qt's sockets and serial ports work.
int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
