/*
 * Runs unzip and file-copy tasks on worker threads and hands their results back through callbacks
 * on the main thread. A task moves from the pending queue into a slot during Pass, is claimed and
 * run by workerLoop, and is reported by a later Pass once its status is final. One mutex guards
 * the slots and a generation counter; raising that counter is how retire dismisses the workers of
 * a start. TaskManager forwards to TaskWorkers and drives Pass from its frame update.
 */
#include "Framework/Utils/TaskManager.h"

#include <filesystem>
#include <system_error>

#include "Framework/Utils/ZipUtil.h"

namespace tessary {

namespace fs = std::filesystem;

TaskWorkers::UnzipTask::UnzipTask(std::string s, std::string d, Callback cb)
    : Task(TaskType::UnZip, std::move(cb)), src(std::move(s)), dest(std::move(d))
{
}

bool TaskWorkers::UnzipTask::Run() const
{
    return ZipUtil::UnZip(src, dest);
}

TaskWorkers::CopyFileTask::CopyFileTask(std::string s, std::string d, Callback cb)
    : Task(TaskType::CopyFile, std::move(cb)), src(std::move(s)), dest(std::move(d))
{
}

bool TaskWorkers::CopyFileTask::Run() const
{
    std::error_code ec;
    // Checked before the folder is made, so a missing source or a directory fails without leaving
    // a new folder behind.
    if (!fs::is_regular_file(src, ec))
        return false;
    fs::path folder = fs::path(dest).parent_path();
    if (!folder.empty())
    {
        fs::create_directories(folder, ec);
        // The error code decides, not the return value: create_directories also returns false when
        // the folder was there already.
        if (ec)
            return false;
    }
    fs::copy_file(src, dest, fs::copy_options::overwrite_existing, ec);
    return !ec;
}

TaskWorkers::~TaskWorkers()
{
    // After retire all workers sit in m_parked, so the joins cover the current start and earlier
    // ones.
    retire();
    for (auto& worker : m_parked)
        worker->thread.join();
}

void TaskWorkers::Add(std::shared_ptr<Task> task)
{
    tasks.push_back(std::move(task));
    if (!isRunning())
        Start();
}

void TaskWorkers::Start()
{
    if (isRunning())
        return;
    joinEndedParked();
    uint64_t generation;
    {
        std::lock_guard lock(m_mutex);
        // Start and retire both raise the counter: a first start serves generation 1, stopping
        // makes it 2 and the next start 3, so a worker still busy from the first start does not
        // match again.
        generation = ++m_generation;
        running.store(true, std::memory_order_release);
    }
    try
    {
        for (int i = 0; i < kWorkerCount; ++i)
        {
            auto worker = std::make_unique<Worker>();
            worker->thread =
                std::thread(&TaskWorkers::workerLoop, this, i, generation, worker.get());
            threads[i] = std::move(worker);
        }
    }
    catch (...)
    {
        // Without all five there is no start: the ones made so far are parked.
        retire();
        throw;
    }
}

void TaskWorkers::Stop()
{
    if (!isRunning())
        return;
    retire();
    tasks.clear();
}

void TaskWorkers::Dispose()
{
    retire();
}

void TaskWorkers::retire()
{
    std::array<std::shared_ptr<Task>, kWorkerCount> dropped;
    {
        std::lock_guard lock(m_mutex);
        running.store(false, std::memory_order_release);
        ++m_generation;
        // Claims happen under the same mutex, so once the slots are swapped out no worker can
        // still take one of these tasks; those with status None are simply released with the
        // array.
        dropped.swap(curTasks);
    }
    // An idle worker sleeps until its slot is notified; without this wake-up it would not see the
    // new generation, and joining it would hang.
    for (auto& cv : m_wake)
        cv.notify_all();
    for (auto& task : dropped)
    {
        // A task still being run stays alive (and is released here) until its worker is done.
        if (task && task->status.load(std::memory_order_acquire) == TaskStatus::Running)
            m_abandoned.push_back(std::move(task));
    }
    for (auto& worker : threads)
        if (worker)
            m_parked.push_back(std::move(worker));
}

void TaskWorkers::joinEndedParked()
{
    std::erase_if(m_parked, [](const std::unique_ptr<Worker>& worker) {
        if (!worker->ended.load(std::memory_order_acquire))
            return false;
        worker->thread.join();
        return true;
    });
}

int TaskWorkers::workerCount() const
{
    int count = 0;
    for (auto& worker : threads)
        count += worker != nullptr;
    return count;
}

void TaskWorkers::Pass()
{
    for (int i = 0; i < kWorkerCount; ++i)
    {
        // Only this thread writes the slots, so reading them here needs no lock.
        if (std::shared_ptr<Task> task = curTasks[i])
        {
            TaskStatus status = task->status.load(std::memory_order_acquire);
            if (status == TaskStatus::Success || status == TaskStatus::Fail)
            {
                try
                {
                    // Called without the mutex, because the callback may call Add or Stop, which
                    // can lock it themselves.
                    if (task->callback)
                        task->callback(status == TaskStatus::Success);
                }
                catch (...)
                {
                    // A failing callback must not cost the other slots their turn.
                }
                // The callback may have stopped the workers, which already emptied the slot.
                std::lock_guard lock(m_mutex);
                if (curTasks[i] == task)
                    curTasks[i].reset();
            }
        }
        // A slot just reported is refilled in the same pass, even with a task its own callback has
        // added.
        if (!curTasks[i] && !tasks.empty())
        {
            {
                std::lock_guard lock(m_mutex);
                curTasks[i] = std::move(tasks.front());
            }
            tasks.pop_front();
            m_wake[i].notify_all();
        }
    }
    hasTask.store(!tasks.empty(), std::memory_order_release);

    std::erase_if(m_abandoned, [](const std::shared_ptr<Task>& task) {
        return task->status.load(std::memory_order_acquire) != TaskStatus::Running;
    });
}

void TaskWorkers::workerLoop(int slot, uint64_t generation, Worker* self)
{
    std::unique_lock lock(m_mutex);
    while (generation == m_generation)
    {
        // The worker never shares ownership of a task: the main thread keeps it alive until it
        // has seen the final status, which is the last thing this thread writes to it.
        Task* task = curTasks[slot].get();
        TaskStatus expected = TaskStatus::None;
        // Only None can be claimed, so a finished task still in the slot fails the exchange and
        // the worker waits instead of running it twice.
        if (task && task->status.compare_exchange_strong(expected, TaskStatus::Running,
                                                         std::memory_order_acq_rel))
        {
            lock.unlock();
            bool ok = false;
            try
            {
                ok = task->Run();
            }
            catch (...)
            {
            }
            task->status.store(ok ? TaskStatus::Success : TaskStatus::Fail,
                               std::memory_order_release);
            lock.lock();
            continue;
        }
        // The slot was checked under the same lock that wait gives up, so a task put there in
        // between cannot be missed; a wake-up without a task just leads to another check.
        m_wake[slot].wait(lock);
    }
    self->ended.store(true, std::memory_order_release);
}

void TaskManager::AddUnzipTask(const std::string& src, const std::string& dest, Callback callback)
{
    m_workers.Add(std::make_shared<UnzipTask>(src, dest, std::move(callback)));
}

void TaskManager::AddCopyFileTask(const std::string& src, const std::string& dest,
                                  Callback callback)
{
    m_workers.Add(std::make_shared<CopyFileTask>(src, dest, std::move(callback)));
}

void TaskManager::Start()
{
    m_workers.Start();
}

void TaskManager::Stop()
{
    m_workers.Stop();
}

void TaskManager::Dispose()
{
    MonoSingleton<TaskManager>::Dispose();
    m_workers.Dispose();
}

void TaskManager::Update()
{
    m_workers.Pass();
}

void TaskManager::onInit()
{
    // The pending queue exists, empty, from construction on.
    MonoSingleton<TaskManager>::onInit();
}

} // namespace tessary
