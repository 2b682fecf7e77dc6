// tessary: the one command-line tool. Subcommands live in their own files.
#include <iostream>
#include <string>
#include <vector>

#include "Pack.h"
#include "Run.h"

namespace {

// The stream is a parameter because the same text is a normal answer on stdout when help is asked
// for and part of an error on stderr when the command line is wrong.
void PrintHelp(std::ostream& out)
{
    out << "usage: tessary <command> [args]\n"
           "\n"
           "commands:\n"
           "  run PACKAGE [options]   boot a game package headless\n"
           "  pack MODE ...           build bundle files (modes: bundle, scripts, list)\n"
           "  help [COMMAND]          this text, or the options of run or pack\n"
           "\n"
           "  --version               the version of this tool\n"
           "\n"
           "'tessary help run' and 'tessary help pack' list each command's options.\n";
}

} // namespace

int main(int argc, char** argv)
{
    // Starts past the program name, so `tessary run a b` gives {"run", "a", "b"}.
    std::vector<std::string> args(argv + 1, argv + argc);
    // Must come before front(), which is undefined on an empty vector. Status 2 is the exit code
    // for every usage error in main.
    if (args.empty())
    {
        PrintHelp(std::cerr);
        return 2;
    }
    std::string command = args.front();
    args.erase(args.begin());
    if (command == "--version" || command == "version")
    {
        std::cout << "tessary " << TESSARY_VERSION << "\n";
        return 0;
    }
    if (command == "help" || command == "--help" || command == "-h")
    {
        if (args.empty())
        {
            PrintHelp(std::cout);
            return 0;
        }
        // Only the first word after help is looked at; further words are ignored.
        if (args.front() == "run")
        {
            tessary::cli::PrintRunUsage(std::cout);
            return 0;
        }
        if (args.front() == "pack")
        {
            tessary::pack::PrintPackUsage(std::cout);
            return 0;
        }
        std::cerr << "tessary: no help on '" << args.front() << "'\n\n";
        PrintHelp(std::cerr);
        return 2;
    }
    // The subcommand gets only the words after its name, and its return value becomes the exit
    // status.
    if (command == "pack")
        return tessary::pack::PackCommand(args, std::cout, std::cerr);
    if (command == "run")
        return tessary::cli::RunCommand(args, std::cout, std::cerr);
    std::cerr << "tessary: unknown command '" << command << "'\n\n";
    PrintHelp(std::cerr);
    return 2;
}
