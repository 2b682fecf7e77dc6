/*
 * Holds each shared constant once, as a typed static member for C++ code, and declares the table
 * that carries the same values to the scripts. C++ callers can use the members directly; the
 * script binding walks Entries(), whose rows pair a member's identifier with its value. The two
 * routes agree only while the table has a row for each member, so a new constant needs both.
 */
#pragma once
// Constants shared with the scripts: event names, file names, configuration keys and the
// bundle head length. Their names and values are the scripts' vocabulary; keep both.
#include <string>
#include <variant>
#include <vector>

namespace tessary {

// Marked for the scripts (LuaConstAttribute): the binding reads Entries().
class Const
{
public:
    // An int, and so a number for the scripts. Being constexpr, it needs no construction at
    // start-up, unlike the strings below.
    static constexpr int EngineVersion = 12;
    // static inline gives the program one string object without a definition in a .cpp file. It is
    // constructed during static initialisation, so a static elsewhere that reads it relies on this
    // header being included above it.
    static inline const std::string ResourceBuildConfigName = "BuildConfig";
    static inline const std::string AssetVersion = "assetVersion";
    static inline const std::string SvnVersion = "svnVersion";
    // From here to CloseLastScenePanel the value repeats the identifier; a rename has to change
    // both to keep that.
    static inline const std::string ON_NET_CLOSE = "ON_NET_CLOSE";
    static inline const std::string ON_NET_ERROR = "ON_NET_ERROR";
    static inline const std::string ON_NET_CONNECTED = "ON_NET_CONNECTED";
    static inline const std::string ON_NET_DISCONNECT = "ON_NET_DISCONNECT";
    static inline const std::string ON_NET_CONNECT_FAIL = "ON_NET_CONNECT_FAIL";
    static inline const std::string ON_APPLICATION_ENTER_BACKGROUND = "ON_APPLICATION_ENTER_BACKGROUND";
    static inline const std::string ON_APPLICATION_ENTER_FOREGROUND = "ON_APPLICATION_ENTER_FOREGROUND";
    static inline const std::string ON_NET_RECONNECT = "ON_NET_RECONNECT";
    static inline const std::string CloseLastScenePanel = "CloseLastScenePanel";
    // Identifier and value are spelled differently: scripts ask for ASSETBUNDLE_MAINFEST_FILENAME
    // and get "assetbundle_manifest.txt".
    static inline const std::string ASSETBUNDLE_MAINFEST_FILENAME = "assetbundle_manifest.txt";
    static inline const std::string UPDATE_ASSETBUNDLE_MAINFEST_FILENAME = "update_assetbundle_manifest.txt";
    static inline const std::string UPDATE_ASSETBUNDLE_MAINFEST_ZIP_FILENAME = "update_assetbundle_manifest.zip";
    static inline const std::string INIT_ASSETBUNDLE_MAINFEST_FILENAME = "init_assetbundle_manifest.txt";
    // The _SIZE constants are text, not byte counts: this one yields the string
    // "update_assetbundle_manifest_size".
    static inline const std::string UPDATE_ASSETBUNDLE_MAINFEST_SIZE = "update_assetbundle_manifest_size";
    static inline const std::string UPDATE_ASSETBUNDLE_MAINFEST_ZIP_SIZE = "update_assetbundle_manifest_zip_size";
    static inline const std::string ASSET_MAPPING_FILENAME = "asset_mapping.txt";
    static inline const std::string ASSET_MAPPING_FILENAME_ZIP = "asset_mapping.zip";
    static inline const std::string ASSET_MAPPING_SIZE = "asset_mapping_size";
    static inline const std::string ASSET_MAPPING_ZIP_SIZE = "asset_mapping_zip_size";
    static inline const std::string GLOBAL_INFO_NAME = "global_info.json";
    static inline const std::string REMOTE_CHANNEL_CONFIG = "remote_channel_config.json";
    static inline const std::string REMOTE_CHANNEL_CONFIG_SIZE = "remote_channel_config_size";
    static inline const std::string PACK_PATCH_URL_CONFIG = "pack_config.json";
    static inline const std::string IOS_VERTIFY_VERSION = "ios_vertify_version";
    static inline const std::string ANDROID_DEFAULT_VERTIFY_VERSION = "android_default_vertify_version";
    static inline const std::string ANDROID_HUAWEI_VERTIFY_VERSION = "android_huawei_vertify_version";
    static inline const std::string IS_IN_MAINTAIN = "is_in_maintain";
    static inline const std::string DYNAMIC_CODE = "dynamic_code.txt";
    static inline const std::string ASSETBUNDLE_NAME_CONFIGS = "configs.data";
    static inline const std::string ASSETBUNDLE_NAME_LUA_SCRIPTS = "lua_scripts.data";
    static inline const std::string CONFIG_AUDIO_VOLUME = "_manual_audio_volume";
    static inline const std::string LuaJit32BundlePrefix = "lj32";
    static inline const std::string LuaJit64BundlePrefix = "lj64";
    static inline const std::string LuaJitCore = "core";
    static inline const std::string DownloadControl = "download_control";
    static inline const std::string IOS_FORCE_ENGINE = "ios_force_engine";
    static inline const std::string ANDROID_FORCE_ENGINE = "android_force_engine";
    static inline const std::string NEI_FU_KEY = "neifu";
    static constexpr int BundleHeadByteCount = 4;

    // Every constant by name, in declaration order, for the script binding.
    struct Entry
    {
        // Not owned: it must point to text that outlives the table, as the literals in Const.cpp
        // do.
        const char* name;
        // Holds one of the two types at a time, so the binding picks the right one with
        // std::visit.
        std::variant<int, std::string> value;
    };
    static const std::vector<Entry>& Entries();
};

} // namespace tessary
