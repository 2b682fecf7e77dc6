#pragma once
// The one static class the scripts know as UnityIOExtension: the cache layout, build
// configuration and install check, bundle loading and the script-bundle name rule, and the
// file helpers, each kept in its own base (and library).
//
// All state is static; constructing one does nothing.
#include "Framework/Extension/UnityIOExtensionBundles.h"
#include "Framework/Extension/UnityIOExtensionCache.h"
#include "Framework/Extension/UnityIOExtensionFiles.h"

namespace tessary {

struct UnityIOExtension : UnityIOExtensionCache, UnityIOExtensionBundles, UnityIOExtensionFiles
{
    // Both stateful parts back to first use, for a host that starts another engine in the
    // process (the cached paths name the folders of the engine that first used the class).
    static void ResetClassState()
    {
        UnityIOExtensionBundles::ResetClassState();
        UnityIOExtensionCache::ResetClassState();
    }
};

} // namespace tessary
