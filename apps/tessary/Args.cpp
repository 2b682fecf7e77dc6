/*
 * Turns a command's argument list into named options and positionals by running getopt_long over a
 * private argv. ParseArgs builds the option tables from the specs, loops until getopt reports the
 * end and maps each returned code back to its spec; has and value search the resulting list
 * afterwards. It resets and reads getopt's global state, so two calls must not run at the same
 * time.
 */
#include "Args.h"

#include <getopt.h>

namespace tessary::cli {

bool Args::has(const std::string& name) const
{
    for (const auto& [n, v] : options)
        if (n == name)
            return true;
    return false;
}

// The scan doesn't stop at the first match: for "--out a --out b" it returns "b". An option that
// takes no value yields an empty string, not nullopt.
std::optional<std::string> Args::value(const std::string& name) const
{
    std::optional<std::string> found;
    for (const auto& [n, v] : options)
        if (n == name)
            found = v;
    return found;
}

Args ParseArgs(const std::vector<std::string>& args, const std::vector<OptionSpec>& specs)
{
    // getopt_long permutes argv in place, so it works on copies.
    std::vector<std::string> storage;
    storage.reserve(args.size() + 1);
    storage.push_back("tessary");
    storage.insert(storage.end(), args.begin(), args.end());
    // Pointers are taken only once storage is complete; adding a string afterwards could move the
    // buffers and leave argv dangling.
    std::vector<char*> argv;
    for (auto& s : storage)
        argv.push_back(s.data());
    argv.push_back(nullptr);

    std::vector<option> longs;
    std::string shorts = ":"; // leading ':' tells a missing value apart from an unknown option
    for (size_t i = 0; i < specs.size(); ++i)
    {
        // Codes from 256 up can't collide with a short option's character: specs[2] gets 258, and
        // specOf turns 258 back into index 2.
        longs.push_back({specs[i].name, specs[i].hasValue ? required_argument : no_argument,
            nullptr, int(256 + i)});
        if (specs[i].shortName)
        {
            shorts += specs[i].shortName;
            if (specs[i].hasValue)
                shorts += ':';
        }
    }
    longs.push_back({nullptr, 0, nullptr, 0});

    auto specOf = [&](int c) -> const OptionSpec* {
        if (c >= 256 && size_t(c - 256) < specs.size())
            return &specs[size_t(c - 256)];
        for (const auto& s : specs)
            if (s.shortName && c == s.shortName)
                return &s;
        return nullptr;
    };
    // The text of the option getopt just refused, as the user wrote it (without "=value").
    auto written = [&]() {
        std::string a = optind - 1 < int(storage.size()) ? storage[size_t(optind - 1)] : "";
        if (optopt && optopt < 256 && !a.starts_with("--"))
            return std::string("-") + char(optopt);
        if (auto eq = a.find('='); eq != std::string::npos)
            a.resize(eq);
        return a;
    };

    Args parsed;
    opterr = 0;
    optind = 0; // glibc: start over (the parser may run more than once per process)
    const int argc = int(argv.size()) - 1;
    for (;;)
    {
        int index = -1;
        int c = getopt_long(argc, argv.data(), shorts.c_str(), longs.data(), &index);
        if (c == -1)
            break;
        if (c == '?')
            throw UsageError("unknown option " + written());
        if (c == ':')
            throw UsageError(written() + " wants a value");
        const OptionSpec* spec = specOf(c);
        if (!spec)
            throw UsageError("unknown option " + written());
        parsed.options.emplace_back(spec->name, spec->hasValue && optarg ? optarg : "");
    }
    // By now getopt has moved the positionals behind the options, so they start at optind.
    for (int i = optind; i < argc; ++i)
        parsed.positional.emplace_back(argv[size_t(i)]);
    return parsed;
}

} // namespace tessary::cli
