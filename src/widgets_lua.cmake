# Script face of the pointer widgets and the safe-area nodes (Native.UIPointerListener,
# Native.UILink, ...).
tessary_lua_bindings(tessary_widgets_lua
    SOURCES
        ${CMAKE_CURRENT_SOURCE_DIR}/Framework/UI/wrap_UILink.cpp
        ${CMAKE_CURRENT_SOURCE_DIR}/Framework/UI/wrap_UIPointerListener.cpp
        ${CMAKE_CURRENT_SOURCE_DIR}/Framework/UI/wrap_UISafeAreaNode.cpp
    DEPS tessary_widgets tessary_ui_lua tessary_meshtext_lua tessary_scripthost_lua tessary_physics2d_lua)
