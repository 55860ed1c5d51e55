// The bare dialog as a program linking Qt.
#include "bench/startup/bare_dialog.h"

int main(int argc, char** argv) {
    return RunBareDialog(argc, argv);
}
