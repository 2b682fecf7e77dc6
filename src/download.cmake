# HTTP and HTTPS file downloads with resume, for the scripts.
tessary_library(tessary_download
    SOURCES
        ${CMAKE_CURRENT_SOURCE_DIR}/Framework/Utils/DownloadManager.cpp
    DEPS tessary_core tessary_web
    PRIVATE_DEPS PkgConfig::NETTLE)
