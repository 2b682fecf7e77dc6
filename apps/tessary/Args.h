#pragma once
// The one argument parser of the CLI's commands (glibc's getopt_long underneath).
//
//   Args a = ParseArgs(args, {{"data", true}, {"frames", true}, {"strict", false}, {"out", true, 'o'}});
//   a.value("data"), a.has("strict"), a.positional
//
// Options are "--name VALUE", "--name=VALUE" or, with a short name, "-o VALUE"; they may come
// before, between or after the positional arguments; "--" ends the options. The last of a
// repeated option wins. Throws UsageError for unknown options and missing values.
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace tessary::cli {

struct UsageError : std::invalid_argument
{
    using std::invalid_argument::invalid_argument;
};

struct OptionSpec
{
    const char* name; // long name, without the dashes
    bool hasValue = false;
    char shortName = 0;
};

struct Args
{
    std::vector<std::pair<std::string, std::string>> options; // (long name, value) in order
    std::vector<std::string> positional;

    bool has(const std::string& name) const;
    std::optional<std::string> value(const std::string& name) const;
};

Args ParseArgs(const std::vector<std::string>& args, const std::vector<OptionSpec>& specs);

} // namespace tessary::cli
