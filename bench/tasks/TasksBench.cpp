// Extraction of archives of 2,000 files: ZipUtil on one archive beside a plain libzip loop on
// the same archive (its floor), and five archives as five tasks at once beside the same plain
// loop extracting the five one after another (whose fifth is the anchor: five workers at best
// divide it by five). A third five-archive case runs the plain loop on five threads of its own.
//
// Counters: `x_floor` is the time over the floor's; `x_fifth` (five-archive cases) is the
// time over a fifth of the sequential floor. Floors are registered, and so run, first. Only the
// extraction is timed; clearing the output between iterations is not.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>
#include <zip.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "Framework/Utils/TaskManager.h"
#include "Framework/Utils/ZipUtil.h"
#include "common/TestSupport.h"

namespace fs = std::filesystem;
using tessary::TaskWorkers;
using tessary::ZipUtil;

namespace {

constexpr int kArchives = 5;
constexpr int kFilesPerArchive = 2000;

// Text that deflate can work on, 1 to 16 KiB a file, reproducible.
std::string FileText(int archive, int file)
{
    uint32_t x = static_cast<uint32_t>(archive * 7919 + file * 104729 + 1);
    size_t size = 1024 + (x * 2654435761u >> 18) % (15 * 1024);
    std::string out;
    out.reserve(size + 16);
    while (out.size() < size)
    {
        x = x * 1664525u + 1013904223u;
        out += "w" + std::to_string((x >> 20) % 300) + ((x >> 9) % 9 == 0 ? "\n" : " ");
    }
    out.resize(size);
    return out;
}

class Fixture
{
public:
    static Fixture& Get()
    {
        static Fixture fixture;
        return fixture;
    }

    const std::string& archive(int i) const { return m_archives.at(i); }
    fs::path output(int i) const { return m_root / ("out" + std::to_string(i)); }
    uint64_t bytesPerArchive() const { return m_bytesPerArchive; }

    void clearOutputs() const
    {
        for (int i = 0; i < kArchives; ++i)
            fs::remove_all(output(i));
    }

private:
    Fixture()
    {
        for (int a = 0; a < kArchives; ++a)
            m_archives.push_back(build(a));
    }

    std::string build(int a)
    {
        std::string path = (m_root / ("pack" + std::to_string(a) + ".zip")).string();
        int error = 0;
        zip_t* zip = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
        std::vector<std::string> contents(kFilesPerArchive);
        uint64_t bytes = 0;
        for (int f = 0; f < kFilesPerArchive; ++f)
        {
            contents[f] = FileText(a, f);
            bytes += contents[f].size();
            std::string name = "assets/group" + std::to_string(f % 40) + "/file" +
                std::to_string(f) + ".txt";
            zip_source_t* source =
                zip_source_buffer(zip, contents[f].data(), contents[f].size(), 0);
            zip_file_add(zip, name.c_str(), source, 0);
        }
        if (zip_close(zip) != 0)
            throw std::runtime_error("cannot write the benchmark archive");
        m_bytesPerArchive = bytes;
        return path;
    }

    test_support::TempDir m_dir{"tessary-bench-tasks"};
    const fs::path& m_root = m_dir.path();
    std::vector<std::string> m_archives;
    uint64_t m_bytesPerArchive = 0;
};

// The plain libzip loop: no name checks, one create_directories per file, 64 KiB reads.
void LibzipExtract(const std::string& archive, const fs::path& dest)
{
    int error = 0;
    zip_t* zip = zip_open(archive.c_str(), ZIP_RDONLY, &error);
    if (!zip)
        throw std::runtime_error("zip_open");
    static thread_local std::vector<char> buffer(64 * 1024);
    zip_int64_t count = zip_get_num_entries(zip, 0);
    for (zip_int64_t i = 0; i < count; ++i)
    {
        const char* name = zip_get_name(zip, i, 0);
        fs::path target = dest / name;
        if (target.filename().empty())
            continue;
        fs::create_directories(target.parent_path());
        zip_file_t* file = zip_fopen_index(zip, i, 0);
        int fd = ::open(target.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
        zip_int64_t got;
        while ((got = zip_fread(file, buffer.data(), buffer.size())) > 0)
            if (::write(fd, buffer.data(), static_cast<size_t>(got)) != got)
                throw std::runtime_error("write");
        ::close(fd);
        zip_fclose(file);
    }
    zip_discard(zip);
}

std::map<std::string, double>& FloorNs()
{
    static std::map<std::string, double> floors;
    return floors;
}

// Runs `body` once per iteration with manual timing, clearing the outputs untimed before each.
template <class F>
double Timed(benchmark::State& state, F&& body)
{
    const Fixture& fixture = Fixture::Get();
    double totalNs = 0;
    for (auto _ : state)
    {
        fixture.clearOutputs();
        auto start = std::chrono::steady_clock::now();
        body();
        std::chrono::duration<double, std::nano> ns = std::chrono::steady_clock::now() - start;
        state.SetIterationTime(ns.count() / 1e9);
        totalNs += ns.count();
    }
    return state.iterations() ? totalNs / double(state.iterations()) : 0.0;
}

void Report(benchmark::State& state, const std::string& pair, bool floor, double ns, int archives)
{
    const Fixture& fixture = Fixture::Get();
    state.SetBytesProcessed(int64_t(state.iterations()) * archives *
                            int64_t(fixture.bytesPerArchive()));
    state.SetItemsProcessed(int64_t(state.iterations()) * archives * kFilesPerArchive);
    if (floor)
    {
        FloorNs()[pair] = ns;
        return;
    }
    auto it = FloorNs().find(pair);
    if (it == FloorNs().end() || it->second <= 0)
        return;
    state.counters["x_floor"] = ns / it->second;
    if (archives > 1)
        state.counters["x_fifth"] = ns / (it->second / archives);
}

void BM_OneArchive_LibzipFloor(benchmark::State& state)
{
    const Fixture& f = Fixture::Get();
    double ns = Timed(state, [&] { LibzipExtract(f.archive(0), f.output(0)); });
    Report(state, "one", true, ns, 1);
}

void BM_OneArchive_ZipUtil(benchmark::State& state)
{
    const Fixture& f = Fixture::Get();
    double ns = Timed(state, [&] {
        if (!ZipUtil::UnZip(f.archive(0), f.output(0).string()))
            state.SkipWithError("UnZip failed");
    });
    Report(state, "one", false, ns, 1);
}

void BM_FiveArchives_LibzipSequentialFloor(benchmark::State& state)
{
    const Fixture& f = Fixture::Get();
    double ns = Timed(state, [&] {
        for (int i = 0; i < kArchives; ++i)
            LibzipExtract(f.archive(i), f.output(i));
    });
    Report(state, "five", true, ns, kArchives);
}

// Not a floor: the same plain loop on five threads of its own, to show how much of the gap to
// a fifth the file system leaves to any extractor.
void BM_FiveArchives_LibzipFiveThreads(benchmark::State& state)
{
    const Fixture& f = Fixture::Get();
    double ns = Timed(state, [&] {
        std::vector<std::thread> threads;
        for (int i = 0; i < kArchives; ++i)
            threads.emplace_back([&f, i] { LibzipExtract(f.archive(i), f.output(i)); });
        for (auto& t : threads)
            t.join();
    });
    Report(state, "five", false, ns, kArchives);
}

// Five unzip tasks queued at once; the main thread runs the per-frame pass until all five
// have reported (polling every 100 us stands in for frames).
void BM_FiveArchives_Tasks(benchmark::State& state)
{
    const Fixture& f = Fixture::Get();
    TaskWorkers workers;
    workers.Start();
    double ns = Timed(state, [&] {
        int reported = 0;
        bool allOk = true;
        for (int i = 0; i < kArchives; ++i)
            workers.Add(std::make_shared<TaskWorkers::UnzipTask>(
                f.archive(i), f.output(i).string(), [&](bool ok) {
                    ++reported;
                    allOk = allOk && ok;
                }));
        while (reported < kArchives)
        {
            workers.Pass();
            std::this_thread::sleep_for(std::chrono::microseconds(100));
        }
        if (!allOk)
            state.SkipWithError("a task failed");
    });
    Report(state, "five", false, ns, kArchives);
}

} // namespace

BENCHMARK(BM_OneArchive_LibzipFloor)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OneArchive_ZipUtil)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FiveArchives_LibzipSequentialFloor)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FiveArchives_LibzipFiveThreads)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FiveArchives_Tasks)->UseManualTime()->Unit(benchmark::kMillisecond);
