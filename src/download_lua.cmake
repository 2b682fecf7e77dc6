# Script face of the downloads, Native.DownloadManager (with its FileStream), and of the
# engine's web request under it, Engine.WebRequest.
tessary_lua_bindings(tessary_web_lua
    SOURCES ${PROJECT_SOURCE_DIR}/platform/web/wrap_WebRequest.cpp
    DEPS tessary_web tessary_lua_engine)
tessary_lua_bindings(tessary_download_lua
    SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/Framework/Utils/wrap_DownloadManager.cpp
    DEPS tessary_download tessary_web_lua)
