#include "cli/Cli.h"
#include "platform/Utf8.h"

#include <iostream>

int main(int argc, char** argv) {
    // UTF-8, on Windows from the wide command line.
    std::vector<std::string> args = cf::programArguments(argc, argv);
    return cf::cli::runCli(args, std::cout, std::cerr);
}
