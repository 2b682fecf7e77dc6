# Script faces of the storage classes.
# The engine's bundles and assets: Engine.AssetBundle, AssetBundleCreateRequest,
# AssetBundleRequest, TextAsset, Texture2D, SceneObjectTemplate and Engine.AssetType.
tessary_lua_bindings(tessary_bundle_lua
    SOURCES ${PROJECT_SOURCE_DIR}/platform/bundle/wrap_AssetBundle.cpp
    DEPS tessary_bundle tessary_lua_engine)
# Native.UnityIOExtension (cache layout, bundles, file helpers), Native.AssetBundleAsyncItem,
# Native.AssetBundleManager and Native.CSharpExtention.
tessary_lua_bindings(tessary_storage_lua
    SOURCES
        ${CMAKE_CURRENT_SOURCE_DIR}/Framework/Extension/wrap_AssetBundleManager.cpp
        ${CMAKE_CURRENT_SOURCE_DIR}/Framework/Extension/wrap_CSharpExtention.cpp
        ${CMAKE_CURRENT_SOURCE_DIR}/Framework/Extension/wrap_UnityIOExtension.cpp
    DEPS tessary_storage tessary_bundles tessary_files tessary_bundle_lua tessary_core_lua
        nlohmann_json::nlohmann_json)
# The folder listings of Native.ApplicationUtil.
tessary_lua_bindings(tessary_files_lua
    SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/Framework/Utils/wrap_ApplicationUtilDirectory.cpp
    DEPS tessary_files tessary_core_lua)
