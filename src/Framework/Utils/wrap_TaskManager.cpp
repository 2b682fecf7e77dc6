// Script face of the background tasks: Native.TaskManager (a component singleton) with its
// Native.TaskManager.TaskType and TaskStatus tables.
//
// A task's callback is a Lua function of one boolean; the manager calls it from its per-frame
// pass, so it always runs on the main thread, where the Lua state lives.
#include "Framework/Singleton/wrap_MonoSingleton.h"
#include "Framework/Utils/TaskManager.h"

LUA_BINDINGS(TaskManager)
{
    using tessary::TaskManager;
    using TaskType = TaskManager::TaskType;
    using TaskStatus = TaskManager::TaskStatus;
    tessary::BindMonoSingleton<TaskManager>(L, "Native.TaskManager")
        .Enum<TaskType>("TaskType", {{"UnZip", TaskType::UnZip}, {"CopyFile", TaskType::CopyFile}})
        .Enum<TaskStatus>("TaskStatus",
            {{"None", TaskStatus::None}, {"Running", TaskStatus::Running},
                {"Success", TaskStatus::Success}, {"Fail", TaskStatus::Fail}})
        .StaticField("MaxThreadNum", &TaskManager::MaxThreadNum)
        .Method("AddUnzipTask", &TaskManager::AddUnzipTask)
        .Method("AddCopyFileTask", &TaskManager::AddCopyFileTask)
        .Method("Start", &TaskManager::Start)
        .Method("Stop", &TaskManager::Stop)
        // Read only: whether the workers run (Start sets it, Stop and Dispose clear it).
        .Property("running", [](const TaskManager& m) { return m.workers().isRunning(); });
}
