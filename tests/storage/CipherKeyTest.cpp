// The cipher's key and IV rules as the scripts meet them: every length, set through
// SetDesEncryKV or by assigning `_KEY`/`_IV`, with and without a configured default.
#include <gtest/gtest.h>

#include "Framework/Extension/CSharpExtention.h"
#include "Framework/Extension/UnityIOExtensionCache.h"
#include "StorageTestSupport.h"
#include "engine/Log.h"
#include "lua/Lua.h"

using tessary::CSharpExtention;
using tessary::UnityIOExtensionCache;
using namespace storage_test;

namespace {

class CipherKeyTest : public ::testing::Test
{
protected:
    void SetUp() override { engine::Debug::SetStderrEnabled(false); }
    void TearDown() override
    {
        UnityIOExtensionCache::ResetClassState();
        tessary::detail::ResetDesSettings();
        engine::Debug::SetStderrEnabled(true);
    }

    // A fresh start: defaults not taken, the configuration read again.
    void Start(bool configured)
    {
        UnityIOExtensionCache::ResetClassState();
        tessary::detail::ResetDesSettings();
        pkg.SetResource("BuildConfig.json",
            configured ? R"({"desKey": "12345678", "desIV": "12345678"})" : "{}");
    }

    PackageEngine pkg;
};

TEST_F(CipherKeyTest, EveryLengthAsKeyAndAsIvSetEitherWay)
{
    const std::string good = "abcdefgh";
    const std::string reference = [&] {
        CSharpExtention::SetDesEncryKV(good, good);
        return CSharpExtention::DesEncryptText("hello");
    }();
    struct Length
    {
        size_t n;
        bool keyOk; // a key must be exactly 8 bytes
        bool ivOk;  // an IV at least 8, of which the first 8 count
    };
    const Length lengths[] = {{0, false, false}, {7, false, false}, {8, true, true},
        {9, false, true}, {16, false, true}};

    lua::State L;
    for (bool configured : {false, true})
        for (bool viaSetter : {true, false})
            for (bool asKey : {true, false})
                for (const Length& len : lengths)
                {
                    Start(configured);
                    // "abcdefgh" then more letters, so the first 8 bytes are always `good`.
                    const std::string value = (good + "ijklmnop").substr(0, len.n);
                    const std::string key = asKey ? value : good;
                    const std::string iv = asKey ? good : value;
                    L.Set("key", key);
                    L.Set("iv", iv);
                    L.Set("viaSetter", viaSetter);
                    auto results = L.Run(R"(
                        local C = Native.CSharpExtention
                        if viaSetter then C.SetDesEncryKV(key, iv) else C._KEY = key; C._IV = iv end
                        local ok, res = pcall(C.DesEncryptText, "hello")
                        return ok, tostring(res), C._KEY, C._IV
                    )",
                        "keys");
                    const bool ok = results[0].as<bool>();
                    const std::string res = results[1].as<std::string>();
                    const std::string what = std::string(asKey ? "key" : "IV") + " of " +
                        std::to_string(len.n) + (viaSetter ? " by SetDesEncryKV" : " by _KEY/_IV") +
                        (configured ? ", configured" : "");
                    // The fields hold exactly what was set: the default replaces nothing.
                    EXPECT_EQ(results[2].as<std::string>(), key) << what;
                    EXPECT_EQ(results[3].as<std::string>(), iv) << what;
                    const bool expectOk = asKey ? len.keyOk : len.ivOk;
                    EXPECT_EQ(ok, expectOk) << what << ": " << res;
                    if (expectOk)
                        EXPECT_EQ(res, reference) << what;
                    else
                        EXPECT_NE(res.find(asKey ? "DES key must be exactly 8 bytes, got "
                                                 : "DES IV must be at least 8 bytes, got "),
                            std::string::npos)
                            << what << ": " << res;
                }
}

TEST_F(CipherKeyTest, DefaultsFillOnlyWhatNothingSetAndTheMissingKeyIsNamed)
{
    lua::State L;
    auto run = [&](const char* code) { return L.Run(code, "keys"); };

    Start(true);
    // Read first: the class's first use takes the defaults.
    EXPECT_EQ(run("return Native.CSharpExtention._KEY")[0].as<std::string>(), "12345678");

    Start(true);
    run("Native.CSharpExtention._IV = 'abcdefgh'"); // the key stays the configured one
    auto r = run("local C = Native.CSharpExtention return C._KEY, C._IV");
    EXPECT_EQ(r[0].as<std::string>(), "12345678");
    EXPECT_EQ(r[1].as<std::string>(), "abcdefgh");

    // Nothing configured and nothing set: the error names the setting to give.
    Start(false);
    r = run("return pcall(Native.CSharpExtention.DesEncryptText, 'x')");
    EXPECT_FALSE(r[0].as<bool>());
    EXPECT_NE(r[1].as<std::string>().find("DES key not set"), std::string::npos)
        << r[1].as<std::string>();
}

} // namespace
