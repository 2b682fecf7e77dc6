/*
 * Runs ZipUtil::UnZip on archives built with libzip, made by the zip tool, damaged by hand or kept
 * as a fixture, and compares the resulting folders with what should be there. The fixture silences
 * stderr and captures the log, since a failed extraction is expected to return false and also to
 * log an error line that starts with the archive's path. Successful cases check contents,
 * replacement and links that stay inside the target. Failing cases check that entries leading
 * outside are refused, that files extracted earlier stay and that the logged cause is exact. The
 * zip and unzip command line tools must be installed.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>

#include "Framework/Utils/ZipUtil.h"
#include "TaskTestSupport.h"
#include "engine/Log.h"

using namespace tasktest;
using tessary::ZipUtil;

namespace {

class ZipUtilTest : public ::testing::Test
{
protected:
    void SetUp() override { engine::Debug::SetStderrEnabled(false); }
    void TearDown() override { engine::Debug::SetStderrEnabled(true); }

    // The one error line of a failed extraction, or "" when there is none.
    std::string errorLine(const std::string& zipPath) const
    {
        // Later matches overwrite earlier ones, so after several failures on the same archive this
        // gives the latest line.
        std::string found;
        for (auto& line : m_log.lines())
            if (line.type == engine::LogType::Error &&
                line.message.rfind("UnZip " + zipPath + " Error: ", 0) == 0)
                found = line.message;
        return found;
    }

    TempDir m_tmp;
    // Lives as long as the fixture, so the error counts below cover a single test.
    engine::LogCapture m_log;
};

// True only for exit status 0, so a mere warning from the tool counts as a failure. The -o switch
// overwrites without asking, which keeps the run from waiting for input. The quotes allow spaces
// in paths, but a path must not contain a single quote.
bool runUnzipTool(const std::string& zipPath, const fs::path& dest)
{
    std::string command =
        "unzip -qq -o '" + zipPath + "' -d '" + dest.string() + "' >/dev/null 2>&1";
    return std::system(command.c_str()) == 0;
}

TEST_F(ZipUtilTest, ExtractsLikeTheUnzipToolForBothWriters)
{
    // One archive from the zip tool, one from libzip with stored, deflated, empty and
    // multi-buffer entries, nested folders and a UTF-8 name.
    fs::path tree = m_tmp.path() / "tree";
    writeFile(tree / "readme.txt", "hello\n");
    writeFile(tree / "data/big.txt", sampleText(300000, 1));
    // The explicit length matters: the first byte is NUL, so without it the string would be empty
    // instead of 5 bytes long.
    writeFile(tree / "data/deep/er/leaf.bin", std::string("\0\1\2\3\xff", 5));
    writeFile(tree / "data/empty.txt", "");
    std::string fromTool = m_tmp / "tool.zip";
    // Changes into the tree first so that the entry names are relative to it.
    std::string command = "cd '" + tree.string() + "' && zip -qr '" + fromTool + "' . >/dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0);

    std::string fromLib = m_tmp / "lib.zip";
    ZipBuilder(fromLib)
        .file("a.txt", "alpha")
        .file("stored/raw.bin", sampleText(5000, 2), false)
        .file("stored/exact.bin", std::string(2048, 'x'), false)
        .file("deflated/long.txt", sampleText(100003, 3))
        .file("deflated/empty.txt", "")
        .file("n\xc3\xa4me/\xc3\xbc.txt", "umlaut")
        .close();

    for (const std::string& archive : {fromTool, fromLib})
    {
        SCOPED_TRACE(archive);
        fs::path ours = m_tmp.path() / ("ours-" + fs::path(archive).stem().string());
        fs::path theirs = m_tmp.path() / ("theirs-" + fs::path(archive).stem().string());
        ASSERT_TRUE(ZipUtil::UnZip(archive, ours.string()));
        ASSERT_TRUE(runUnzipTool(archive, theirs));
        // Compares files only, because UnZip makes no folder for a folder entry while the unzip
        // tool does.
        auto expected = filesUnder(theirs);
        // Keeps two empty results from passing as equal: the tool's archive holds four files and
        // the libzip one six.
        EXPECT_GE(expected.size(), 4u);
        EXPECT_EQ(filesUnder(ours), expected);
    }
    EXPECT_EQ(m_log.count(engine::LogType::Error), 0u);
}

TEST_F(ZipUtilTest, FolderEntriesCreateNothingAndFilesReplaceWhatIsThere)
{
    std::string archive = m_tmp / "a.zip";
    ZipBuilder(archive)
        .folder("empty/")
        .folder("sub/")
        .file("sub/inner/x.txt", "new")
        .file("top.txt", "short")
        .close();
    fs::path dest = m_tmp.path() / "missing/parents/out";
    // Longer than the new content, so leftover bytes would show if the old file were not cut.
    writeFile(dest / "top.txt", "a much longer old content");
    writeFile(dest / "keep.txt", "untouched");

    ASSERT_TRUE(ZipUtil::UnZip(archive, dest.string()));

    // "empty" is absent because its entry creates nothing; "sub" exists only as a parent of
    // sub/inner/x.txt.
    EXPECT_EQ(snapshot(dest), (std::map<std::string, std::string>{
                                  {"keep.txt", "untouched"},
                                  {"sub", "dir"},
                                  {"sub/inner", "dir"},
                                  {"sub/inner/x.txt", "new"},
                                  {"top.txt", "short"},
                              }));
}

TEST_F(ZipUtilTest, ExistingLinksInsideTheTargetAreReplacedOrFollowedOnlyInside)
{
    fs::path dest = m_tmp.path() / "out";
    fs::create_directories(dest / "real");
    // The relative target is resolved from the link's own folder, so it leads to out/real and
    // stays inside.
    fs::create_directory_symlink("real", dest / "alias");
    writeFile(dest / "other.txt", "other");
    fs::create_symlink("other.txt", dest / "pointer.txt");
    std::string archive = m_tmp / "a.zip";
    ZipBuilder(archive).file("alias/x.txt", "through").file("pointer.txt", "fresh").close();

    ASSERT_TRUE(ZipUtil::UnZip(archive, dest.string()));

    EXPECT_EQ(ReadFile(dest / "real/x.txt"), "through");
    // The link itself is replaced by a file; what it pointed to is left alone.
    EXPECT_FALSE(fs::is_symlink(dest / "pointer.txt"));
    EXPECT_EQ(ReadFile(dest / "pointer.txt"), "fresh");
    EXPECT_EQ(ReadFile(dest / "other.txt"), "other");
}

// One way of leading an extraction out of its target. Cases that need nothing on disk leave out
// `prepare` and get the function that does nothing.
struct EscapeCase
{
    const char* label;
    // Builds the archive; `base` holds the target "out" and the files outside it.
    std::function<void(ZipBuilder&, const fs::path& base)> entries;
    // Prepares the disk before extracting (links planted in the target, files outside).
    std::function<void(const fs::path& base)> prepare = [](const fs::path&) {};
};

TEST_F(ZipUtilTest, EntriesThatLeaveTheTargetAreRefusedAndNothingLandsOutside)
{
    const std::vector<EscapeCase> cases = {
        {"parent folder", [](ZipBuilder& z, const fs::path&) { z.file("../evil.txt", "x"); }},
        {"parent after a folder",
         [](ZipBuilder& z, const fs::path&) { z.file("a/../../evil.txt", "x"); }},
        {"deep climb", [](ZipBuilder& z, const fs::path&) { z.file("a/b/../../../evil", "x"); }},
        {"backslash climb", [](ZipBuilder& z, const fs::path&) { z.file("..\\evil.txt", "x"); }},
        {"rooted name",
         [](ZipBuilder& z, const fs::path& base) { z.file((base / "evil.txt").string(), "x"); }},
        {"rooted backslash", [](ZipBuilder& z, const fs::path&) { z.file("\\evil.txt", "x"); }},
        {"drive letter", [](ZipBuilder& z, const fs::path&) { z.file("C:/evil.txt", "x"); }},
        {"sibling sharing the prefix",
         [](ZipBuilder& z, const fs::path&) { z.file("../out-sibling/evil.txt", "x"); }},
        {"climbing folder entry", [](ZipBuilder& z, const fs::path&) { z.folder("../evil/"); }},
        {"link entry to outside", [](ZipBuilder& z, const fs::path&) { z.symlink("up", ".."); }},
        {"link entry then a file through it",
         [](ZipBuilder& z, const fs::path& base) {
             // The second entry would land outside only if the first had really been created as a
             // link.
             z.symlink("up", base.string()).file("up/evil.txt", "x");
         }},
        {"planted folder link",
         [](ZipBuilder& z, const fs::path&) { z.file("escape/evil.txt", "x"); },
         [](const fs::path& base) {
             fs::create_directories(base / "outside");
             fs::create_directory_symlink(base / "outside", base / "out/escape");
         }},
        {"planted folder link deeper",
         [](ZipBuilder& z, const fs::path&) { z.file("d/escape/more/evil.txt", "x"); },
         [](const fs::path& base) {
             fs::create_directories(base / "outside");
             fs::create_directories(base / "out/d");
             // Seen from out/d this leads to base/outside, so the way out lies one level below the
             // target's top.
             fs::create_directory_symlink("../../outside", base / "out/d/escape");
         }},
        {"planted link to a sibling sharing the prefix",
         [](ZipBuilder& z, const fs::path&) { z.file("s/evil.txt", "x"); },
         [](const fs::path& base) {
             fs::create_directories(base / "out-sibling");
             // The path of out-sibling begins with the text of the target's path, so comparing
             // strings without a separator would take it for inside.
             fs::create_directory_symlink("../out-sibling", base / "out/s");
         }},
        {"planted file link",
         [](ZipBuilder& z, const fs::path&) { z.file("victim.txt", "overwritten"); },
         [](const fs::path& base) {
             writeFile(base / "victim.txt", "keep");
             // Unlike a link that points inside the target, which is replaced, this one must make
             // the extraction fail and keep the victim's content.
             fs::create_symlink(base / "victim.txt", base / "out/victim.txt");
         }},
    };

    for (const EscapeCase& c : cases)
    {
        SCOPED_TRACE(c.label);
        TempDir tmp;
        // The target sits one level down, so names that climb out of it land in `base`, where the
        // snapshots see them. The archive stays beside `base` and out of the comparison.
        fs::path base = tmp.path() / "base";
        fs::create_directories(base / "out");
        c.prepare(base);
        std::string archive = tmp / "a.zip";
        ZipBuilder builder(archive);
        // A good entry comes first, to show below that extraction goes in order and keeps what it
        // wrote before the refusal.
        builder.file("first.txt", "written before the bad entry");
        c.entries(builder, base);
        builder.close();
        // Taken after prepare, so planted folders and files count as already there.
        auto outsideBefore = snapshot(base);
        // The slash in the prefix matters: "out/first.txt" is dropped from the comparison, while
        // "out" itself and "out-sibling" stay in.
        std::erase_if(outsideBefore, [](auto& e) { return e.first.rfind("out/", 0) == 0; });

        EXPECT_FALSE(ZipUtil::UnZip(archive, (base / "out").string()));

        auto outsideAfter = snapshot(base);
        std::erase_if(outsideAfter, [](auto& e) { return e.first.rfind("out/", 0) == 0; });
        EXPECT_EQ(outsideAfter, outsideBefore);
        // Checks the link itself without following it, so a dangling link would be noticed too.
        EXPECT_FALSE(fs::exists(fs::symlink_status(base / "out/up")));
        EXPECT_EQ(ReadFile(base / "out/first.txt"), "written before the bad entry");
        EXPECT_NE(errorLine(archive), "");
    }
}

TEST_F(ZipUtilTest, DamagedOrMissingArchivesFailWithTheErrorLine)
{
    std::string good = m_tmp / "good.zip";
    ZipBuilder(good)
        .file("one.txt", "first file")
        .file("two.txt", sampleText(60000, 7))
        .file("three.txt", sampleText(20000, 8), false)
        .close();
    std::string bytes = ReadFile(good);
    // The names appear again in the central directory, but that follows the data, so find stops at
    // the local header. The 7 and the 9 below are the lengths of the two names.
    size_t twoData = bytes.find("two.txt") + 7; // local header name, then the deflated data
    size_t threeData = bytes.find("three.txt") + 9;

    struct Case
    {
        const char* label;
        std::function<std::string()> make; // returns the archive path
        // True where the archive still opens and only a later entry is bad, so one.txt has been
        // written by then.
        bool firstFileStays;
    };
    auto variant = [&](const char* name, std::string content) {
        std::string path = m_tmp / name;
        writeFile(path, content);
        return path;
    };
    // The first five have no complete directory at the end of the file, so they fail as a whole.
    // The last two keep it and spoil the data of one entry.
    const std::vector<Case> cases = {
        {"missing archive", [&] { return m_tmp / "nowhere.zip"; }, false},
        {"not an archive", [&] { return variant("text.zip", "just some text"); }, false},
        {"empty file", [&] { return variant("empty.zip", ""); }, false},
        {"cut in half", [&] { return variant("half.zip", bytes.substr(0, bytes.size() / 2)); },
         false},
        {"central directory cut",
         [&] { return variant("tail.zip", bytes.substr(0, bytes.size() - 30)); }, false},
        {"broken deflate stream",
         [&] {
             std::string b = bytes;
             for (size_t i = twoData + 40; i < twoData + 400; ++i)
                 b[i] = static_cast<char>(b[i] ^ 0x5a);
             return variant("inflate.zip", b);
         },
         true},
        {"stored data damaged (crc)",
         [&] {
             std::string b = bytes;
             // Flipping one bit of a stored entry keeps its length and structure intact, so only
             // the checksum can reveal the damage.
             b[threeData + 100] = static_cast<char>(b[threeData + 100] ^ 0x01);
             return variant("crc.zip", b);
         },
         true},
    };

    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        std::string archive = c.make();
        fs::path dest = m_tmp.path() / ("out-" + std::string(fs::path(archive).stem()));
        EXPECT_FALSE(ZipUtil::UnZip(archive, dest.string()));
        // The target folder is expected even when the archive could not be opened.
        EXPECT_TRUE(fs::is_directory(dest));
        std::string line = errorLine(archive);
        // Being longer than the bare prefix means that some cause follows it.
        EXPECT_GT(line.size(), ("UnZip " + archive + " Error: ").size()) << line;
        if (c.firstFileStays)
        {
            EXPECT_EQ(ReadFile(dest / "one.txt"), "first file");
        }
    }
}

TEST_F(ZipUtilTest, TargetsThatCannotBeWrittenFail)
{
    std::string archive = m_tmp / "a.zip";
    ZipBuilder(archive).file("x/y.txt", "y").close();

    writeFile(m_tmp.path() / "file-as-dest", "i am a file");
    EXPECT_FALSE(ZipUtil::UnZip(archive, m_tmp / "file-as-dest"));

    // Here the parent folder "x" that the entry needs is a file; in the next case the entry's own
    // path is a folder.
    writeFile(m_tmp.path() / "blocked/x", "a file where a folder must go");
    EXPECT_FALSE(ZipUtil::UnZip(archive, m_tmp / "blocked"));

    fs::create_directories(m_tmp.path() / "folder-in-way/x/y.txt");
    EXPECT_FALSE(ZipUtil::UnZip(archive, m_tmp / "folder-in-way"));

    // Three failed calls and three lines: a failure logs exactly one error.
    EXPECT_EQ(m_log.count(engine::LogType::Error), 3u);
}

TEST_F(ZipUtilTest, ANameHeldTwiceExtractsInOrderAndTheLaterEntryWins)
{
    // Well formed, though libzip's writer cannot make one: a fixture from another writer.
    const std::string archive =
        std::string(TESSARY_SOURCE_DIR) + "/tests/scripted/data/tasks/duplicate.zip";
    fs::path dest = m_tmp.path() / "dup";
    // Puts a file in the way first, so the name is replaced on disk as well as by its second
    // entry.
    writeFile(dest / "a/b.txt", "already there");
    EXPECT_TRUE(ZipUtil::UnZip(archive, dest.string())) << errorLine(archive);
    EXPECT_EQ(ReadFile(dest / "a/b.txt"), "second");
    EXPECT_EQ(ReadFile(dest / "c.txt"), "other");
}

TEST_F(ZipUtilTest, ErrorsNameTheirCause)
{
    std::string archive = m_tmp / "a.zip";
    ZipBuilder(archive).file("x/y.txt", "y").close();
    fs::create_directories(m_tmp.path() / "folder-in-way/x/y.txt");
    // A folder with an archive's name, to be passed as the archive.
    fs::create_directories(m_tmp.path() / "a-folder.zip");
    struct Case
    {
        std::string zip;
        std::string dest;
        std::string cause;
    };
    for (const Case& c : {
             Case{archive, m_tmp / "folder-in-way",
                 "entry 'x/y.txt': cannot create '" + (m_tmp / "folder-in-way/x/y.txt") +
                     "': a folder is in the way"},
             Case{m_tmp / "a-folder.zip", m_tmp / "out1",
                 "'" + (m_tmp / "a-folder.zip") + "' is a folder, not an archive"},
             Case{archive, "", "the destination is empty"},
         })
    {
        EXPECT_FALSE(ZipUtil::UnZip(c.zip, c.dest));
        // Compares the whole line, including the quoted paths. The first and last cases share an
        // archive, which works because errorLine returns the latest match.
        EXPECT_EQ(errorLine(c.zip), "UnZip " + c.zip + " Error: " + c.cause);
    }
}

} // namespace
