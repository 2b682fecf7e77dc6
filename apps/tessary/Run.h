#pragma once
#include <iosfwd>
#include <string>
#include <vector>

namespace tessary::cli {

// `tessary run PACKAGE ...`: boots a game package headless. Args are what follows "run".
int RunCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
// The options of `tessary run`.
void PrintRunUsage(std::ostream& out);

} // namespace tessary::cli
