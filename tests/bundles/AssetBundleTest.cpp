// The engine layer's bundles: loading at an offset, assets by name and type, the one-name
// rule, unloading, damaged files, asynchronous requests and the per-engine list.
#include <gtest/gtest.h>

#include "BundleTestUtil.h"
#include "bundle/AssetBundle.h"
#include "engine/ClassRegistry.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Time.h"

using namespace engine;
using bundletest::Asset;
using bundletest::TempDir;

namespace {

// Panel (1) holds Label (2) and Hidden (3), and Label holds Broken (4). Panel's target refers to
// id 2, which comes later in the list, so it can be resolved only once that object exists. Broken
// names a component type that is not registered.
const std::string kTemplate = R"({"objects":[
    {"id":1,"name":"Panel","components":[{"type":"BundleTestProbe","settings":{"label":"root","target":{"$ref":2}}}]},
    {"id":2,"name":"Label","parent":1,"components":[{"type":"BundleTestProbe","settings":{"label":"child"}}]},
    {"id":3,"name":"Hidden","parent":1,"active":false},
    {"id":4,"name":"Broken","parent":2,"components":[{"type":"NoSuchComponent"}]}]})";

// Records what a template's components saw when they woke.
struct BundleTestProbe : Component
{
    std::string label;
    std::shared_ptr<GameObject> target;
    // Starts false, so a probe whose Awake never ran fails the check as well.
    bool sawSiblings = false;
    void Awake() override
    {
        // Built inactive and activated last: the whole tree exists by now.
        Transform* panel = transform();
        while (panel && panel->gameObject()->name() != "Panel")
            panel = panel->parent();
        // From Panel or from Label the climb ends at Panel, so both probes judge the same tree:
        // two children, the inactive one counted, and one child below the first. Without a Panel
        // above, the null pointer leaves this false.
        sawSiblings = panel && panel->childCount() == 2 && panel->GetChild(0)->childCount() == 1;
    }
};

// Ties the type name used in the template to a factory and to a function that copies the JSON
// settings into the new component.
void RegisterProbe()
{
    ComponentType type;
    type.name = "BundleTestProbe";
    type.create = [] { return std::make_shared<BundleTestProbe>(); };
    type.applySettings = [](Component& c, const nlohmann::ordered_json& s,
                            const SceneRefResolver& resolve) {
        // The cast holds because create, registered for the same type, makes nothing but
        // BundleTestProbe.
        auto& probe = static_cast<BundleTestProbe&>(c);
        probe.label = s.value("label", "");
        // Only Panel's settings have a target; for Label the pointer stays null.
        if (s.contains("target"))
            probe.target = resolve(s["target"]);
    };
    ClassRegistry::Register(type);
}

// Each test starts with a fresh engine and one bundle file on disk that holds a text, a texture
// and a template. The file is written but not loaded.
class AssetBundleTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Debug::SetStderrEnabled(false);
        RegisterProbe();
        EngineConfig config;
        config.persistentDataPath = dir.path() / "persistent";
        engine = std::make_unique<Engine>(config);
        // Width and height differ so that swapping them would be noticed.
        png = bundletest::MakePng(8, 4);
        file = dir.path() / "ui.data";
        bundletest::WriteBundleFile(file, "ui/main.data",
                                    {{"readme.txt", AssetKind::Text, "hello"},
                                     {"icon.png", AssetKind::Texture, png},
                                     {"panel.template.json", AssetKind::SceneObject, kTemplate}});
    }
    void TearDown() override
    {
        // The engine goes while stderr is still off, so lines it logs on the way out stay quiet.
        engine.reset();
        Debug::SetStderrEnabled(true);
    }

    // The bundle data starts 4 bytes into the file, and reading it from 0 fails with "bad magic".
    // A crc of 0 accepts the file as it is, while a wrong non-zero one is refused.
    std::shared_ptr<AssetBundle> Load() { return AssetBundle::LoadFromFile(file.string(), 0, 4); }

    TempDir dir;
    std::unique_ptr<Engine> engine;
    std::string png;
    std::filesystem::path file;
};

// Adds nothing to Component; it exists to have something to start a coroutine on.
struct Runner : Component
{
};

} // namespace

TEST_F(AssetBundleTest, LoadsFromAnOffsetAndServesAssetsByNameAndType)
{
    auto bundle = Load();
    ASSERT_TRUE(bundle);
    // The name is the one stored inside the bundle, not that of the file, which is ui.data.
    EXPECT_EQ(bundle->name(), "ui/main.data");
    EXPECT_EQ(bundle->GetAllAssetNames(),
              (std::vector<std::string>{"readme.txt", "icon.png", "panel.template.json"}));
    EXPECT_EQ(AssetBundle::GetAllLoadedAssetBundles(), std::vector{bundle});

    auto text = bundle->LoadAsset<TextAsset>("readme.txt");
    ASSERT_TRUE(text);
    EXPECT_EQ(text->bytes(), "hello");
    EXPECT_EQ(text->name(), "readme.txt");
    // Callers share one object per asset, so a change made through one pointer shows through the
    // other.
    EXPECT_EQ(bundle->LoadAsset("readme.txt"), text) << "a second load gives the same object";

    auto texture = bundle->LoadAsset<Texture2D>("icon.png");
    ASSERT_TRUE(texture);
    EXPECT_EQ(texture->width(), 8);
    EXPECT_EQ(texture->height(), 4);
    EXPECT_EQ(texture->pngBytes(), png);

    // Wrong type, unknown name, and the lower-case fallback.
    EXPECT_EQ(bundle->LoadAsset("icon.png", AssetType::TextAsset), nullptr);
    EXPECT_EQ(bundle->LoadAsset("readme.txt", AssetType::SceneObject), nullptr);
    EXPECT_EQ(bundle->LoadAsset("nothing.txt"), nullptr);
    EXPECT_EQ(bundle->LoadAsset("ICON.PNG", AssetType::Texture2D), texture);
    EXPECT_TRUE(bundle->Contains("Readme.TXT"));
}

TEST_F(AssetBundleTest, TemplatesInstantiateLikeASceneLoad)
{
    auto bundle = Load();
    ASSERT_TRUE(bundle);
    auto tmpl = bundle->LoadAsset<SceneObjectTemplate>("panel.template.json");
    ASSERT_TRUE(tmpl);

    // Capturing starts after the template is loaded, so the unknown component is shown to be
    // reported on instantiation.
    LogCapture log;
    auto parent = GameObject::Create("Canvas");
    auto root = tmpl->Instantiate(parent->transform());
    ASSERT_TRUE(root);
    EXPECT_EQ(root->name(), "Panel");
    EXPECT_EQ(root->transform()->parent(), parent->transform());
    ASSERT_EQ(root->transform()->childCount(), 2u);
    auto label = root->transform()->GetChild(0)->gameObject();
    EXPECT_EQ(label->name(), "Label");
    // Activating the finished tree does not override an object's own inactive flag.
    EXPECT_FALSE(root->transform()->GetChild(1)->gameObject()->activeSelf());

    auto probe = root->GetComponent<BundleTestProbe>();
    ASSERT_TRUE(probe);
    EXPECT_EQ(probe->label, "root");
    // The reference resolves to the Label of this very copy.
    EXPECT_EQ(probe->target.get(), label);
    EXPECT_TRUE(probe->sawSiblings);
    ASSERT_TRUE(label->GetComponent<BundleTestProbe>());
    EXPECT_TRUE(label->GetComponent<BundleTestProbe>()->sawSiblings);
    // Only the component is skipped. The Broken object is still created, since sawSiblings needs
    // it as Label's one child.
    EXPECT_TRUE(log.contains("unknown component type 'NoSuchComponent'"));

    // Each instantiation is a fresh copy.
    auto second = tmpl->Instantiate();
    EXPECT_NE(second, root);
    // Without a parent argument the copy becomes a root.
    EXPECT_EQ(second->transform()->parent(), nullptr);
}

TEST_F(AssetBundleTest, ANameIsHeldOnceAtATime)
{
    auto first = Load();
    ASSERT_TRUE(first);
    // The copy has another file name but the same name stored inside, which is the one that
    // clashes.
    auto copy = dir.path() / "copy.data";
    std::filesystem::copy_file(file, copy);

    LogCapture log;
    EXPECT_EQ(AssetBundle::LoadFromFile(copy.string(), 0, 4), nullptr);
    EXPECT_TRUE(log.contains("another bundle with the name 'ui/main.data' is already loaded"));

    // Unloading frees the name at once, even though first still points to the bundle object.
    first->Unload(false);
    auto second = AssetBundle::LoadFromFile(copy.string(), 0, 4);
    ASSERT_TRUE(second);
    EXPECT_EQ(AssetBundle::GetAllLoadedAssetBundles(), std::vector{second});
}

TEST_F(AssetBundleTest, UnloadKeepsOrDestroysLoadedObjects)
{
    auto bundle = Load();
    auto kept = bundle->LoadAsset<TextAsset>("readme.txt");
    bundle->Unload(false);
    EXPECT_FALSE(bundle->IsAlive());
    EXPECT_TRUE(AssetBundle::GetAllLoadedAssetBundles().empty());
    EXPECT_TRUE(kept->IsAlive());
    EXPECT_EQ(kept->bytes(), "hello");
    // An unloaded bundle can still be asked: it answers null or false, even for a name it once
    // held.
    EXPECT_EQ(bundle->LoadAsset("readme.txt"), nullptr);
    EXPECT_FALSE(bundle->Contains("readme.txt"));
    // Passing true now does not reach kept, because the first unload has already let go of the
    // objects.
    bundle->Unload(true); // a second unload does nothing
    EXPECT_TRUE(kept->IsAlive());

    auto again = Load();
    ASSERT_TRUE(again);
    auto text = again->LoadAsset<TextAsset>("readme.txt");
    auto texture = again->LoadAsset<Texture2D>("icon.png");
    again->Unload(true);
    EXPECT_FALSE(text->IsAlive());
    EXPECT_FALSE(texture->IsAlive());
    EXPECT_EQ(text->bytes(), "hello") << "a destroyed asset's bytes stay readable";
    // The survivor of the earlier unload is not picked up again; a new load of the bundle makes
    // new objects.
    EXPECT_NE(text, kept);

    // Destroying a bundle as an object unloads it.
    auto third = Load();
    // No frame is stepped before the checks, so the bundle leaves the list and frees its name
    // within this call, while third still points to it.
    Object::Destroy(third);
    EXPECT_TRUE(AssetBundle::GetAllLoadedAssetBundles().empty());
    EXPECT_TRUE(Load());
}

TEST_F(AssetBundleTest, BadFilesGiveAnErrorLineAndNoBundle)
{
    std::string good = bundletest::ReadFile(file);
    auto write = [&](const std::string& name, const std::string& bytes) {
        bundletest::WriteFile(dir.path() / name, bytes);
        return (dir.path() / name).string();
    };
    std::string flipped = good;
    // Flips one bit near the end. The length and the header stay as they were, so only the
    // checksum can notice it.
    flipped[good.size() - 3] ^= 1;
    // message is the part of the error line that tells this cause from the others.
    struct Case
    {
        std::string path;
        uint64_t offset;
        uint32_t crc;
        const char* message;
    };
    // The offsets sit on the edges: size + 1 is beyond the end, as is 4 in an empty file, but 4 in
    // the 4-byte "HEAD" file is exactly its end and so counts as truncated.
    const Case cases[] = {
        {(dir.path() / "missing.data").string(), 4, 0, "cannot open"},
        {file.string(), good.size() + 1, 0, "beyond the end"},
        {file.string(), 0, 0, "bad magic"},
        {write("empty.data", ""), 4, 0, "beyond the end"},
        {write("head-only.data", "HEAD"), 4, 0, "truncated"},
        {write("cut.data", good.substr(0, good.size() - 1)), 4, 0, "truncated"},
        {write("flipped.data", flipped), 4, 0, "checksum mismatch"},
        {file.string(), 4, 12345, "expected"},
        // A folder once asked for 2^63 bytes; a device never ends; a NUL cuts the path short.
        {dir.path().string(), 4, 0, "the path is a folder"},
        {"/dev/zero", 4, 0, "not a regular file"},
        {file.string() + std::string(1, '\0') + "x", 4, 0, "holds a NUL character"},
    };
    for (const auto& c : cases)
    {
        // A new capture for each case keeps the count of one from including earlier errors.
        LogCapture log;
        EXPECT_EQ(AssetBundle::LoadFromFile(c.path, c.crc, c.offset), nullptr) << c.path;
        // Must stop the test on failure, because the next check reads the first captured line.
        ASSERT_EQ(log.count(LogType::Error), 1u) << c.path;
        EXPECT_TRUE(log.contains(c.message)) << c.path << ": " << log.lines()[0].message;
        EXPECT_TRUE(log.contains(c.path)) << "the line names the file";
    }
    EXPECT_TRUE(AssetBundle::GetAllLoadedAssetBundles().empty());
}

TEST_F(AssetBundleTest, PayloadsThatDoNotDecodeGiveNullAssets)
{
    auto path = dir.path() / "bad-payloads.data";
    // The file itself is well formed, so it loads; the damage shows only when each asset is
    // decoded.
    bundletest::WriteBundleFile(path, "bad",
                                {{"fake.png", AssetKind::Texture, "not a png"},
                                 {"fake.template.json", AssetKind::SceneObject, "{oops"}});
    auto bundle = AssetBundle::LoadFromFile(path.string(), 0, 4);
    ASSERT_TRUE(bundle);
    LogCapture log;
    EXPECT_EQ(bundle->LoadAsset("fake.png"), nullptr);
    EXPECT_EQ(bundle->LoadAsset("fake.template.json"), nullptr);
    EXPECT_EQ(log.count(LogType::Error), 2u);
    EXPECT_TRUE(log.contains("cannot load asset 'fake.png'"));
}

TEST_F(AssetBundleTest, AsyncRequestsCompleteOnALaterFrame)
{
    auto runner = GameObject::Create("runner")->AddComponent<Runner>();
    // Both requests are made before either completes, so at this point neither holds the name.
    auto request = AssetBundle::LoadFromFileAsync(file.string(), 0, 4);
    auto rival = AssetBundle::LoadFromFileAsync(file.string(), 0, 4);
    EXPECT_FALSE(request->isDone());
    EXPECT_EQ(request->assetBundle(), nullptr);

    int startFrame = Time::frameCount();
    int resumedFrame = -1;
    std::shared_ptr<Object> asset;
    // The lambda captures nothing and takes its data as parameters, because a coroutine copies its
    // parameters into its frame, while captures would die with the temporary lambda at the end of
    // this statement. The raw pointers stay valid since all frames are stepped within this test.
    runner->StartCoroutine([](std::shared_ptr<AssetBundleCreateRequest> r, int* frame,
                              std::shared_ptr<Object>* out) -> Routine {
        co_await r;
        *frame = Time::frameCount();
        auto assetRequest = r->assetBundle()->LoadAssetAsync("readme.txt");
        // Not done at once even though the bundle is already loaded, so the routine really does
        // suspend a second time.
        EXPECT_FALSE(assetRequest->isDone());
        co_await assetRequest;
        *out = assetRequest->asset();
    }(request, &resumedFrame, &asset));

    LogCapture log;
    // One step completes both requests. The first takes the name, so the rival finishes with no
    // bundle and an error line.
    engine->Step();
    EXPECT_TRUE(request->isDone());
    ASSERT_TRUE(request->assetBundle());
    EXPECT_GT(resumedFrame, startFrame);
    // The second request of the same file meets the name rule when it completes.
    EXPECT_TRUE(rival->isDone());
    EXPECT_EQ(rival->assetBundle(), nullptr);
    EXPECT_TRUE(log.contains("already loaded"));

    // The frame limit turns an asset that never arrives into a failed check below instead of an
    // endless loop.
    for (int i = 0; i < 3 && !asset; ++i)
        engine->Step();
    ASSERT_TRUE(asset);
    EXPECT_EQ(std::static_pointer_cast<TextAsset>(asset)->bytes(), "hello");
}

TEST_F(AssetBundleTest, EachEngineHasItsOwnList)
{
    auto bundle = Load();
    ASSERT_TRUE(bundle);
    {
        // A nested engine sees none of the outer one's bundles and may load the same name.
        Engine inner;
        EXPECT_TRUE(AssetBundle::GetAllLoadedAssetBundles().empty());
        // The same file with the same stored name loads while the outer engine still holds its own
        // copy.
        auto innerBundle = Load();
        ASSERT_TRUE(innerBundle);
        EXPECT_TRUE(innerBundle->IsAlive());
    }
    // The inner engine ended with the block, and the outer one's list is current again and
    // unchanged.
    EXPECT_EQ(AssetBundle::GetAllLoadedAssetBundles(), std::vector{bundle});

    // Destroying an engine unloads its bundles; the next engine starts empty.
    engine.reset();
    EXPECT_FALSE(bundle->IsAlive());
    // The default configuration is enough, because Load gives the full path of the file. TearDown
    // ends this engine in place of the first.
    engine = std::make_unique<Engine>();
    EXPECT_TRUE(AssetBundle::GetAllLoadedAssetBundles().empty());
    EXPECT_TRUE(Load());
}
