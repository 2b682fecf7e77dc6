# Bundle loading and the loaded-bundle table, the script-bundle name rule and the script
# bytes source of the Lua host.
tessary_library(tessary_bundles
    SOURCES
        ${CMAKE_CURRENT_SOURCE_DIR}/Framework/Extension/UnityIOExtensionBundles.cpp
        ${CMAKE_CURRENT_SOURCE_DIR}/Framework/Extension/AssetBundleManager.cpp
    DEPS tessary_bundle tessary_storage tessary_core
    PRIVATE_DEPS ICU::uc)
