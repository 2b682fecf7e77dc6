/*
 * Lists the constants of Const.h as name and value pairs so that the script binding can loop over
 * them, since a C++ class's members cannot be enumerated this way at run time. The list is written
 * by hand and built once, on the first call. During static initialisation the class name is also
 * recorded as a mark that tools can look up.
 */
#include "Config/Const.h"

#include "Framework/Attributes/LuaConstAttribute.h"

namespace tessary {

// A constant added to the header reaches the scripts only once it has a row here, because the
// binding reads nothing but this list. The quoted name is what scripts look up, so it has to match
// the identifier letter for letter.
const std::vector<Const::Entry>& Const::Entries()
{
    // Each row copies its value into the variant: EngineVersion and BundleHeadByteCount land in
    // the int alternative, the others in the string one. The names are string literals, so the
    // bare pointers to them stay valid for the whole run.
    static const std::vector<Entry> entries{
        {"EngineVersion", Const::EngineVersion},
        {"ResourceBuildConfigName", Const::ResourceBuildConfigName},
        {"AssetVersion", Const::AssetVersion},
        {"SvnVersion", Const::SvnVersion},
        {"ON_NET_CLOSE", Const::ON_NET_CLOSE},
        {"ON_NET_ERROR", Const::ON_NET_ERROR},
        {"ON_NET_CONNECTED", Const::ON_NET_CONNECTED},
        {"ON_NET_DISCONNECT", Const::ON_NET_DISCONNECT},
        {"ON_NET_CONNECT_FAIL", Const::ON_NET_CONNECT_FAIL},
        {"ON_APPLICATION_ENTER_BACKGROUND", Const::ON_APPLICATION_ENTER_BACKGROUND},
        {"ON_APPLICATION_ENTER_FOREGROUND", Const::ON_APPLICATION_ENTER_FOREGROUND},
        {"ON_NET_RECONNECT", Const::ON_NET_RECONNECT},
        {"CloseLastScenePanel", Const::CloseLastScenePanel},
        {"ASSETBUNDLE_MAINFEST_FILENAME", Const::ASSETBUNDLE_MAINFEST_FILENAME},
        {"UPDATE_ASSETBUNDLE_MAINFEST_FILENAME", Const::UPDATE_ASSETBUNDLE_MAINFEST_FILENAME},
        {"UPDATE_ASSETBUNDLE_MAINFEST_ZIP_FILENAME", Const::UPDATE_ASSETBUNDLE_MAINFEST_ZIP_FILENAME},
        {"INIT_ASSETBUNDLE_MAINFEST_FILENAME", Const::INIT_ASSETBUNDLE_MAINFEST_FILENAME},
        {"UPDATE_ASSETBUNDLE_MAINFEST_SIZE", Const::UPDATE_ASSETBUNDLE_MAINFEST_SIZE},
        {"UPDATE_ASSETBUNDLE_MAINFEST_ZIP_SIZE", Const::UPDATE_ASSETBUNDLE_MAINFEST_ZIP_SIZE},
        {"ASSET_MAPPING_FILENAME", Const::ASSET_MAPPING_FILENAME},
        {"ASSET_MAPPING_FILENAME_ZIP", Const::ASSET_MAPPING_FILENAME_ZIP},
        {"ASSET_MAPPING_SIZE", Const::ASSET_MAPPING_SIZE},
        {"ASSET_MAPPING_ZIP_SIZE", Const::ASSET_MAPPING_ZIP_SIZE},
        {"GLOBAL_INFO_NAME", Const::GLOBAL_INFO_NAME},
        {"REMOTE_CHANNEL_CONFIG", Const::REMOTE_CHANNEL_CONFIG},
        {"REMOTE_CHANNEL_CONFIG_SIZE", Const::REMOTE_CHANNEL_CONFIG_SIZE},
        {"PACK_PATCH_URL_CONFIG", Const::PACK_PATCH_URL_CONFIG},
        {"IOS_VERTIFY_VERSION", Const::IOS_VERTIFY_VERSION},
        {"ANDROID_DEFAULT_VERTIFY_VERSION", Const::ANDROID_DEFAULT_VERTIFY_VERSION},
        {"ANDROID_HUAWEI_VERTIFY_VERSION", Const::ANDROID_HUAWEI_VERTIFY_VERSION},
        {"IS_IN_MAINTAIN", Const::IS_IN_MAINTAIN},
        {"DYNAMIC_CODE", Const::DYNAMIC_CODE},
        {"ASSETBUNDLE_NAME_CONFIGS", Const::ASSETBUNDLE_NAME_CONFIGS},
        {"ASSETBUNDLE_NAME_LUA_SCRIPTS", Const::ASSETBUNDLE_NAME_LUA_SCRIPTS},
        {"CONFIG_AUDIO_VOLUME", Const::CONFIG_AUDIO_VOLUME},
        {"LuaJit32BundlePrefix", Const::LuaJit32BundlePrefix},
        {"LuaJit64BundlePrefix", Const::LuaJit64BundlePrefix},
        {"LuaJitCore", Const::LuaJitCore},
        {"DownloadControl", Const::DownloadControl},
        {"IOS_FORCE_ENGINE", Const::IOS_FORCE_ENGINE},
        {"ANDROID_FORCE_ENGINE", Const::ANDROID_FORCE_ENGINE},
        {"NEI_FU_KEY", Const::NEI_FU_KEY},
        {"BundleHeadByteCount", Const::BundleHeadByteCount},
    };
    // Refers to the function's static, so callers can keep the reference and nothing is copied.
    return entries;
}

// Const is the class the scripts read constants from.
[[maybe_unused]] static const bool s_marked = LuaConstAttribute::Mark("Const");

} // namespace tessary
