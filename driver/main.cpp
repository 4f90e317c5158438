// SPDX-License-Identifier: MIT
// The program takes no arguments: everything it needs is data.dat and tolvin.xm in the
// current directory, and the answers given on the sound set-up screen.
#include "driver/demo.h"
#include "gfxlib/program.h"

using namespace tolvin;

int main() {
    setProgramIdentity("tolvin", "Tolvin", 960, 720);
    runDemo();
}
