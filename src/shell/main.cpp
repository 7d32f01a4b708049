#include "core/ProcessExit.h"
#include "shell/QuibrelProgram.h"

int main(int argc, char* argv[])
{
    // The program has torn down everything of its own when run() returns.
    ProcessExit::leave(QuibrelProgram::run(argc, argv));
}
