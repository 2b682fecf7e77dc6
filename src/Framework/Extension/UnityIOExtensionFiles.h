#pragma once
// File helpers for the scripts: sizes, MD5 digests of files and texts, splitting a text into
// lines, and whole-file loads as step routines that call back.
//
// The loads also read entries of the installed package archive: a path that begins with
// "jar:file://" ("jar:file://<archive>!/<entry>") goes through the engine's web request, is
// polled by the frame loop and calls back on a later frame. Any other path is read from the
// local file system at once, inside the routine's first step. A routine holds its request
// while it waits; stopping the routine (or destroying its owner) releases and cancels it.
//
// Main thread only; callbacks run on the main thread from within the routine's step and must
// not be empty. Errors are exceptions: std::system_error for file errors. An exception inside
// a routine ends it and is logged by the engine as an exception line.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Coroutine.h"

namespace tessary {

struct UnityIOExtensionFiles
{
    // The file's length truncated to its low 32 bits, 0 when no file exists at `path`.
    static int32_t GetFileByteCount(const std::string& path);
    static int32_t GetFileSize(const std::string& path);

    // 32 lower-case hex digits of the MD5 of the file, streamed (never held whole); "" when no
    // file exists at `path`. Read errors throw after the file is closed.
    static std::string GetFileMd5(const std::string& path);

    // 32 lower-case hex digits of the MD5 of the text's bytes.
    static std::string GetStringMd5(std::string_view text);

    // The lines of `source` (ending at "\n", "\r\n" or a lone "\r") up to, not including, the
    // first empty line.
    static std::vector<std::string> ReadLines(std::string_view source);

    // Calls back with the file's text (UTF-8, without a leading byte-order mark, ill-formed
    // bytes as U+FFFD); "" when no local file exists; nullopt for an empty path. A failed
    // archive read logs the error "async load failed: <path>" and calls nothing.
    static engine::Routine LoadFileText(std::string path,
        std::function<void(std::optional<std::string>)> callback);

    // Calls back with the file's bytes; empty when no local file exists; nullopt for an empty
    // path, and for a failed archive read (which then logs "async load failed: <path>").
    static engine::Routine LoadFileBytes(std::string path,
        std::function<void(std::optional<std::string>)> callback);

    // LoadFileText, then the callback with ReadLines of the text. An empty path or a failed
    // archive read ends the routine without a call (the empty path with an error).
    static engine::Routine LoadFileLines(std::string path,
        std::function<void(std::vector<std::string>)> callback);

    // LoadFileBytes, then the callback with the digest of the bytes, or "" when there are none
    // (an empty path, an empty or missing file, a failed archive read). Holds the whole file.
    static engine::Routine GetFileMd5Async(std::string path,
        std::function<void(std::string)> callback);
};

} // namespace tessary
