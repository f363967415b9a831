// Native start of argbox.
#include "dialog/argbox.h"
#include "platform/posix/posix_start.h"

int main(int argc, char** argv) {
    platform_posix::start_process("argbox", argc, argv);
    argbox_main();
}
