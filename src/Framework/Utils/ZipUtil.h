#pragma once
#include <string>

namespace tessary {

// Zip archive extraction. Keeps no state, so it may run on any thread; two extractions into
// the same folder at once are not coordinated.
class ZipUtil
{
public:
    // Extracts every file entry of the archive at `zipPath` into the folder `dest` (created
    // with its parents when missing), in archive order, replacing files already there. Folder
    // entries create nothing. Symbolic-link entries and entries that would land outside
    // `dest` by any route (parent-folder parts, rooted names, links already in `dest`) are
    // refused.
    //
    // Stops at the first failure (missing or damaged archive, refused entry, file that cannot
    // be written), logs the error line "UnZip <zipPath> Error: <cause>" and returns false;
    // files written before it stay, the one being written keeps what was written.
    static bool UnZip(const std::string& zipPath, const std::string& dest);
};

} // namespace tessary
