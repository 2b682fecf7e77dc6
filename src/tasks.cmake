# Background unzip and copy tasks on worker threads, and zip extraction.
tessary_library(tessary_tasks
    SOURCES
        ${CMAKE_CURRENT_SOURCE_DIR}/Framework/Utils/TaskManager.cpp
        ${CMAKE_CURRENT_SOURCE_DIR}/Framework/Utils/ZipUtil.cpp
    DEPS tessary_core Threads::Threads
    PRIVATE_DEPS PkgConfig::LIBZIP)
