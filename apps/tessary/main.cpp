// tessary: the one command-line tool. Subcommands live in their own files.
#include <iostream>
#include <string>
#include <vector>

#include "Pack.h"
#include "Run.h"

namespace {

void PrintHelp(std::ostream& out)
{
    out << "usage: tessary <command> [args]\n"
           "\n"
           "commands:\n"
           "  run PACKAGE   boot a game package headless\n"
           "  pack ...      build bundle files\n"
           "  help          this text\n"
           "\n";
    tessary::pack::PrintPackUsage(out);
}

} // namespace

int main(int argc, char** argv)
{
    std::vector<std::string> args(argv + 1, argv + argc);
    if (args.empty())
    {
        PrintHelp(std::cerr);
        return 2;
    }
    std::string command = args.front();
    args.erase(args.begin());
    if (command == "help" || command == "--help" || command == "-h")
    {
        PrintHelp(std::cout);
        return 0;
    }
    if (command == "pack")
        return tessary::pack::PackCommand(args, std::cout, std::cerr);
    if (command == "run")
        return tessary::cli::RunCommand(args, std::cout, std::cerr);
    std::cerr << "tessary: unknown command '" << command << "'\n\n";
    PrintHelp(std::cerr);
    return 2;
}
