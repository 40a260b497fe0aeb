/*
 * Makes sure the standard descriptors are open before the program runs on its arguments, without
 * the program's name.
 */
#include <string>
#include <vector>

#include "cli/run_program.h"
#include "platform/standard_descriptors.h"

int main(int argc, char** argv) {
    vellumar::EnsureStandardDescriptorsOpen();
    return vellumar::cli::RunProgramOnThisSystem(std::vector<std::string>(argv + 1, argv + argc));
}
