#include "RadbenchApp.h"

int main(int argc, char** argv) {
    CRadbenchApp app;
    return app.Run(argc, argv);
}
