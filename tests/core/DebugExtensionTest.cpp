// The logging functions, the composite formats they take, and the constants' record.
#include <gtest/gtest.h>

#include <set>
#include <stdexcept>

#include "Config/Const.h"
#include "Framework/Attributes/EnumDisplayNameAttribute.h"
#include "Framework/Attributes/LuaConstAttribute.h"
#include "Framework/Extension/UnityEngineDebugExtension.h"

using namespace tessary;
using engine::LogType;

// Expected lines are gathered in call order, so a missing, extra or reordered line fails as surely
// as a wrong text.
TEST(DebugExtensionTest, EachFunctionWritesOneLineOfItsLevelWithoutPrefix)
{
    // The stderr switch is static on Debug, so it is turned on again before the checks, where a
    // failed assertion could leave the test early.
    engine::Debug::SetStderrEnabled(false);
    engine::LogCapture log;
    UnityEngineDebugExtension::LogWarning("disk almost full");
    UnityEngineDebugExtension::LogErrorFormat("UnZip {0} Error: {1}", "a.zip", 3);
    UnityEngineDebugExtension::LogWarningFormat("{0} {1} {2}", true, 0.5, std::string("s"));
    UnityEngineDebugExtension::LogError(42);
    UnityEngineDebugExtension::Log("debug only");
    UnityEngineDebugExtension::LogFormat("debug {0}", "only");
    UnityEngineDebugExtension::ScriptLog(LogType::Log, "from a script");
    engine::Debug::SetStderrEnabled(true);

    std::vector<std::pair<LogType, std::string>> want{
        {LogType::Warning, "disk almost full"},
        {LogType::Error, "UnZip a.zip Error: 3"},
        {LogType::Warning, "True 0.5 s"},
        {LogType::Error, "42"},
    };
#if defined(DEBUG_LOG)
    // Log and LogFormat yield the same text here, since {0} becomes "only": one entry from each
    // when DEBUG_LOG is defined, none otherwise.
    want.push_back({LogType::Log, "debug only"});
    want.push_back({LogType::Log, "debug only"});
#endif
    want.push_back({LogType::Log, "from a script"});
    auto lines = log.lines();
    // The sizes must match before the loop, which indexes lines by want's length.
    ASSERT_EQ(lines.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i)
    {
        EXPECT_EQ(lines[i].type, want[i].first) << i;
        EXPECT_EQ(lines[i].message, want[i].second) << i;
    }
}

TEST(DebugExtensionTest, CompositeFormats)
{
    const std::vector<std::string> args{"ab", "c"};
    struct Case
    {
        const char* format;
        const char* out; // null: malformed
    };
    // With the arguments "ab" and "c", a width of 4 pads "ab" on the left and -4 on the right, F2
    // does nothing to a string, and {2} fails because only indexes 0 and 1 exist.
    for (auto [format, out] : std::initializer_list<Case>{
             {"{1}{0}{1}", "cabc"},
             {"{{literal}} {0}", "{literal} ab"},
             {"[{0,4}][{0,-4}]", "[  ab][ab  ]"},
             {"{0:F2}", "ab"},
             {"{2}", nullptr},
             {"{0", nullptr},
             {"0}", nullptr},
             {"{x}", nullptr},
         })
    {
        if (out)
            EXPECT_EQ(UnityEngineDebugExtension::Format(format, args), out) << format;
        else
            EXPECT_THROW(UnityEngineDebugExtension::Format(format, args), std::invalid_argument) << format;
    }
}

TEST(DebugExtensionTest, ConstantsAreRecordedForTheScripts)
{
    EXPECT_TRUE(LuaConstAttribute::IsMarked("Const"));
    auto& entries = Const::Entries();
    std::set<std::string> names;
    for (auto& e : entries)
        names.insert(e.name);
    // The set drops repeated names, so equal sizes mean that no name was recorded twice.
    EXPECT_EQ(names.size(), entries.size());
    // Adding or removing a constant changes this count; the checks of the first and last entry
    // also pin the order.
    EXPECT_EQ(entries.size(), 43u);
    EXPECT_EQ(std::get<int>(entries.front().value), 12);
    EXPECT_EQ(std::get<int>(entries.back().value), Const::BundleHeadByteCount);
    EXPECT_EQ(Const::BundleHeadByteCount, 4);
    EXPECT_EQ(Const::ResourceBuildConfigName, "BuildConfig");

    EnumDisplayNameAttribute::Set("GuideType", "Click", {"点击", true});
    auto* label = EnumDisplayNameAttribute::Find("GuideType", "Click");
    // Find gives null for an unknown value, so the test must stop here before label is read.
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->name, "点击");
    EXPECT_EQ(EnumDisplayNameAttribute::Find("GuideType", "Drag"), nullptr);
}
