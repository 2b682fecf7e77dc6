# Local cache layout, build configuration and install check; digests, the text cipher and
# asynchronous text files.
tessary_library(tessary_storage
    SOURCES
        ${CMAKE_CURRENT_SOURCE_DIR}/Framework/Extension/CSharpExtention.cpp
        ${CMAKE_CURRENT_SOURCE_DIR}/Framework/Extension/UnityIOExtensionCache.cpp
    DEPS tessary_core tessary_engine nlohmann_json::nlohmann_json
    PRIVATE_DEPS PkgConfig::NETTLE ICU::uc Threads::Threads)
