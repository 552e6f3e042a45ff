// main for the test programs that need widgets. The application object lives on main's stack, so it
// goes before Qt's own globals at exit.
#include "zel/ZelRuntime.h"

#include <QApplication>
#include <gtest/gtest.h>

int main(int argc, char** argv) {
    UseQtEventLoop(); // the programs' own event loop
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
