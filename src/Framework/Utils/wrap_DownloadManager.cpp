// Script face of the downloads: Native.DownloadManager (a component singleton) and the file
// handle of its resumable downloads, Native.DownloadManager.FileStream.
//
// The three download calls give an Engine.Routine for component:StartCoroutine(routine);
// start it on the manager itself to have StopAllDownloading stop it. Callbacks are Lua
// functions, (success, error) and (bytesOnDisk, fraction), called from within the routine's
// steps on the main thread; nil skips them.
#include <optional>

#include "Framework/Singleton/wrap_MonoSingleton.h"
#include "Framework/Utils/DownloadManager.h"

LUA_BINDINGS(DownloadManager)
{
    using tessary::DownloadManager;
    using FileStream = DownloadManager::FileStream;

    lua::Class<FileStream>(L, "Native.DownloadManager.FileStream")
        .Static("Open", &FileStream::Open, lua::Defaults(false))
        .Property("path", [](const FileStream& f) { return f.path(); })
        .Property("isOpen", &FileStream::isOpen)
        .Property("Length", &FileStream::Length)
        .Method("Seek", &FileStream::Seek)
        .Method("SetLength", &FileStream::SetLength)
        .Method("Write",
            [](FileStream& f, std::string_view bytes) { f.Write(bytes.data(), bytes.size()); })
        .Method("Close", &FileStream::Close);

    tessary::BindMonoSingleton<DownloadManager>(L, "Native.DownloadManager")
        .Method("SimpleDownload", &DownloadManager::SimpleDownload)
        .Method("DownloadWithBreakPoint", &DownloadManager::DownloadWithBreakPoint)
        .Method("DownloadFile",
            [](DownloadManager& m, std::string url, std::string path, int32_t totalSize,
                std::optional<std::string> md5, DownloadManager::CompleteCallback done,
                DownloadManager::ProgressCallback progress) {
                return m.DownloadFile(std::move(url), std::move(path), totalSize,
                    md5.value_or(std::string()), std::move(done), std::move(progress));
            })
        .Method("WriteUnityWebRequestData", &DownloadManager::WriteUnityWebRequestData)
        .Method("StopAllDownloading", &DownloadManager::StopAllDownloading)
        // A read-only copy of the registry: target path -> open file of a resumable download.
        .Property("downloadingFileStream", [](const DownloadManager& m) {
            return lua::ReadOnly(
                m.downloadingFileStream(), "DownloadManager.downloadingFileStream");
        });
}
