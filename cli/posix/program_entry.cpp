#include <string>
#include <vector>

#include "cli/run_program.h"

int main(int argc, char** argv) {
    return vellumar::cli::RunProgramOnThisSystem(std::vector<std::string>(argv + 1, argv + argc));
}
