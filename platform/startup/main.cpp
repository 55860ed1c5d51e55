// The process entry: hands control to the layer's start-up code.
#include "platform/startup/startup.h"

int main(int argc, char** argv) {
    return StartProgram(argc, argv);
}
