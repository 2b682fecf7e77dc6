# Script face of the frame-rate overlay, Native.UIDebugController, and of the mesh text it
# writes to, Engine.MeshText.
tessary_lua_bindings(tessary_debug_lua
    SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/Modules/Debug/wrap_UIDebugController.cpp
    DEPS tessary_debug tessary_meshtext_lua)
