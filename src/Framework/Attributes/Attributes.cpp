// Records of the script attributes. Marks are made during start-up and read by tools, on
// the main thread; nothing at run time depends on them.
#include <algorithm>
#include <map>

#include "Framework/Attributes/EnumDisplayNameAttribute.h"
#include "Framework/Attributes/LuaConstAttribute.h"
#include "Framework/Attributes/LuaEnumAttribute.h"

namespace tessary {

namespace {

// A set that keeps insertion order, which Marked() reports; the linear search suits short lists.
struct Marks
{
    std::vector<std::string> names;
    // Adding a name twice keeps its first position and still returns true.
    bool add(const std::string& n)
    {
        if (std::find(names.begin(), names.end(), n) == names.end())
            names.push_back(n);
        return true;
    }
    bool has(const std::string& n) const { return std::find(names.begin(), names.end(), n) != names.end(); }
};

// A function-local static is built on first use, so a mark made by another file's static
// initialiser finds the list ready whatever order the files initialise in.
Marks& ConstMarks()
{
    static Marks m;
    return m;
}

Marks& EnumMarks()
{
    static Marks m;
    return m;
}

// Keyed by owner and member together, so equal member names in two enumerations keep separate
// labels.
std::map<std::pair<std::string, std::string>, EnumDisplayNameAttribute>& Labels()
{
    static std::map<std::pair<std::string, std::string>, EnumDisplayNameAttribute> m;
    return m;
}

} // namespace

bool LuaConstAttribute::Mark(const std::string& className) { return ConstMarks().add(className); }
bool LuaConstAttribute::IsMarked(const std::string& className) { return ConstMarks().has(className); }
// Returns a copy; later marks do not show up in it.
std::vector<std::string> LuaConstAttribute::Marked() { return ConstMarks().names; }

bool LuaEnumAttribute::Mark(const std::string& enumName) { return EnumMarks().add(enumName); }
bool LuaEnumAttribute::IsMarked(const std::string& enumName) { return EnumMarks().has(enumName); }
std::vector<std::string> LuaEnumAttribute::Marked() { return EnumMarks().names; }

bool EnumDisplayNameAttribute::Set(const std::string& owner, const std::string& member,
    EnumDisplayNameAttribute attr)
{
    // Overwrites an existing label, where insert would keep the old one. operator[] is no option,
    // as the attribute has no default constructor.
    Labels().insert_or_assign({owner, member}, std::move(attr));
    return true;
}

const EnumDisplayNameAttribute* EnumDisplayNameAttribute::Find(const std::string& owner,
    const std::string& member)
{
    auto it = Labels().find({owner, member});
    // Map nodes do not move, so the pointer survives later additions; a new Set for the same
    // member changes the label it points to.
    return it == Labels().end() ? nullptr : &it->second;
}

} // namespace tessary
