#include "shell/QuibrelProgram.h"

int main(int argc, char* argv[])
{
    return QuibrelProgram::run(argc, argv);
}
