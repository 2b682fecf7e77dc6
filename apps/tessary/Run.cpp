#include "Run.h"

#include <ostream>

namespace tessary::cli {

// The player lands in its own change; until then the command says so.
int RunCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err)
{
    err << "tessary run: not built yet\n";
    return 2;
}

} // namespace tessary::cli
