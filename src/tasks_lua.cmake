# Script face of the background tasks and zip extraction: Native.TaskManager (with TaskType
# and TaskStatus) and Native.ZipUtil.
tessary_lua_bindings(tessary_tasks_lua
    SOURCES
        ${CMAKE_CURRENT_SOURCE_DIR}/Framework/Utils/wrap_TaskManager.cpp
        ${CMAKE_CURRENT_SOURCE_DIR}/Framework/Utils/wrap_ZipUtil.cpp
    DEPS tessary_tasks tessary_lua_engine)
