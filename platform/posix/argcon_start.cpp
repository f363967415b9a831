// Native start of argcon.
#include "console/argcon.h"
#include "platform/posix/posix_start.h"

int main(int argc, char** argv) {
    platform_posix::start_process("argcon", argc, argv);
    argcon_entry();
}
