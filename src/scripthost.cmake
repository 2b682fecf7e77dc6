# The Lua host, the script-bound components and their script face.
tessary_library(tessary_scripthost
    SOURCES
        ${CMAKE_CURRENT_SOURCE_DIR}/ScriptHost/XLuaManager.cpp
        ${CMAKE_CURRENT_SOURCE_DIR}/Framework/LuaBehaviour/LuaBehaviour.cpp
        ${CMAKE_CURRENT_SOURCE_DIR}/Framework/LuaBehaviour/LuaStateMachineBehaviour.cpp
    DEPS tessary_core tessary_bundles tessary_lua tessary_scriptlib tessary_anim tessary_physics2d)

tessary_lua_bindings(tessary_scripthost_lua
    SOURCES
        ${CMAKE_CURRENT_SOURCE_DIR}/ScriptHost/wrap_XLuaManager.cpp
        ${CMAKE_CURRENT_SOURCE_DIR}/Framework/LuaBehaviour/wrap_LuaBehaviour.cpp
        ${CMAKE_CURRENT_SOURCE_DIR}/Framework/LuaBehaviour/wrap_LuaStateMachineBehaviour.cpp
    DEPS tessary_scripthost tessary_anim_lua tessary_physics2d_lua)
