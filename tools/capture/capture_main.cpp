// tolvin-capture: runs the demo on the virtual clock.
#include "driver/demo.h"

int main() {
    runDemo();
}
