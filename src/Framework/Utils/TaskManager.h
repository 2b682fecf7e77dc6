#pragma once
// Slow file work (unzipping, copying) on five worker threads, reported on the main thread.
//
// Worker i serves slot i. The main thread alone touches the pending queue: once per frame it
// goes through the slots from 0 to 4, reports the finished task of each through its callback,
// and moves the next pending task into the slot when it is free. A worker claims the task in
// its slot by one atomic change of its status from None to Running, runs it and stores Success
// or Fail; it leaves the finished task in the slot until the main thread has reported it.
//
// Threads: every member function is main-thread only. Workers share nothing with the main
// thread but the slots (under one mutex, with a condition variable per slot that wakes the
// worker when its slot is filled), the task statuses (atomic, acquire/release) and the
// running flag.
//
// Lifetime: stopping never blocks on a busy worker. Its thread is parked, finishes the task
// it holds unreported and ends at its next look; parked threads are joined by a later start
// once they have ended, or when the workers object is destroyed, which waits for them. A task
// stays owned by the main thread until its final status is seen, so a task (and its callback)
// is always released on the main thread and never before a worker is done with it.
#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "Framework/Singleton/MonoSingleton.h"

namespace tessary {

class TaskWorkers
{
public:
    static constexpr int kWorkerCount = 5;

    enum class TaskType
    {
        UnZip = 0,
        CopyFile = 1,
    };
    enum class TaskStatus
    {
        None = 0,    // queued or handed to a slot, not yet taken
        Running = 1, // a worker is on it
        Success = 2,
        Fail = 3,
    };
    // Called on the main thread with true when the task succeeded; may be empty.
    using Callback = std::function<void(bool)>;

    // A unit of work. Everything but the status is fixed once the task is made.
    class Task
    {
    public:
        virtual ~Task() = default;
        Task(const Task&) = delete;
        Task& operator=(const Task&) = delete;

        const TaskType taskType;
        const Callback callback;
        std::atomic<TaskStatus> status{TaskStatus::None};

        // Does the work on a worker thread; true for success. Must not throw.
        virtual bool Run() const = 0;

    protected:
        Task(TaskType type, Callback cb) : taskType(type), callback(std::move(cb)) {}
    };

    // Extracts the archive `src` into the folder `dest`.
    class UnzipTask : public Task
    {
    public:
        UnzipTask(std::string src, std::string dest, Callback cb);
        bool Run() const override;
        const std::string src;
        const std::string dest;
    };

    // Copies the file `src` to the path `dest`, creating its folder, replacing a file there.
    class CopyFileTask : public Task
    {
    public:
        CopyFileTask(std::string src, std::string dest, Callback cb);
        bool Run() const override;
        const std::string src;
        const std::string dest;
    };

    TaskWorkers() = default;
    // Stops the workers and waits for every one of them, parked ones included.
    ~TaskWorkers();
    TaskWorkers(const TaskWorkers&) = delete;
    TaskWorkers& operator=(const TaskWorkers&) = delete;

    // Appends a task (status None) to the pending queue and starts the workers when they are
    // stopped. The task reaches a slot at the next Pass.
    void Add(std::shared_ptr<Task> task);
    // Starts five workers unless they are running.
    void Start();
    // Unless stopped already: stops the workers and drops the pending tasks and the tasks in
    // slots without reporting them. A task being run finishes its work.
    void Stop();
    // Stops the workers and empties the slots, but keeps the pending tasks: they go to slots in
    // the next passes and run once the workers start again.
    void Dispose();
    // The per-frame pass: reports finished tasks in slot order (a throwing callback is
    // swallowed), fills free slots from the pending queue and updates hasTask.
    void Pass();

    bool isRunning() const { return running.load(std::memory_order_acquire); }
    // True when the last pass left pending tasks that found no free slot.
    bool hasPendingAfterPass() const { return hasTask.load(std::memory_order_acquire); }
    size_t pendingCount() const { return tasks.size(); }
    const Task* slotTask(int slot) const { return curTasks.at(slot).get(); }
    // Workers of the current start (entries of the thread table that are set).
    int workerCount() const;
    // Threads of earlier starts not joined yet.
    size_t parkedCount() const { return m_parked.size(); }

private:
    struct Worker
    {
        std::thread thread;
        std::atomic<bool> ended{false};
    };

    void workerLoop(int slot, uint64_t generation, Worker* self);
    // Ends the current start: workers told to stop, thread entries parked, slots emptied.
    void retire();
    void joinEndedParked();

    std::deque<std::shared_ptr<Task>> tasks; // main thread only
    std::atomic<bool> running{false};
    std::atomic<bool> hasTask{false};
    std::array<std::unique_ptr<Worker>, kWorkerCount> threads; // main thread only
    std::array<std::shared_ptr<Task>, kWorkerCount> curTasks;   // written under m_mutex

    mutable std::mutex m_mutex;
    std::array<std::condition_variable, kWorkerCount> m_wake;
    uint64_t m_generation = 0; // under m_mutex; a worker serves only while it matches its own
    std::vector<std::unique_ptr<Worker>> m_parked;   // main thread only
    std::vector<std::shared_ptr<Task>> m_abandoned;  // dropped while running; main thread only
};

// The scripts' face of the workers: a component singleton whose first frame starts them and
// whose every frame reports finished tasks and hands out pending ones. Main thread only.
class TaskManager : public MonoSingleton<TaskManager>
{
public:
    using TaskType = TaskWorkers::TaskType;
    using TaskStatus = TaskWorkers::TaskStatus;
    using Task = TaskWorkers::Task;
    using UnzipTask = TaskWorkers::UnzipTask;
    using CopyFileTask = TaskWorkers::CopyFileTask;
    using Callback = TaskWorkers::Callback;

    // Kept for the scripts; the pool is built for five, so assigning it changes nothing.
    static inline int MaxThreadNum = TaskWorkers::kWorkerCount;

    // Queue a task; it reaches a worker at the next frame. `callback(success)` runs on the main
    // thread in a later frame (never for a task dropped by Stop or Dispose).
    void AddUnzipTask(const std::string& src, const std::string& dest, Callback callback);
    void AddCopyFileTask(const std::string& src, const std::string& dest, Callback callback);

    // The first frame's start, also open to the scripts: starts the workers unless running.
    void Start() override;
    void Stop();
    // Registry disposal: workers stopped and slots emptied; pending tasks wait for a restart.
    void Dispose() override;
    // The per-frame pass.
    void Update() override;

    const TaskWorkers& workers() const { return m_workers; }

protected:
    void onInit() override;

private:
    // Destroyed with the manager, which waits for its workers there.
    TaskWorkers m_workers;
};

} // namespace tessary
