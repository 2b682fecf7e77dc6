# Script face of the script-bound widgets and the guide records: Native.UITableView,
# Native.UITabButton, Native.UISwallowTouch, ..., Native.UIGuideEvent, the guide enumerations
# and Native.EnumDisplayNameAttribute.Find.
tessary_lua_bindings(tessary_scriptwidgets_lua
    SOURCES
        ${CMAKE_CURRENT_SOURCE_DIR}/Framework/UI/wrap_ScriptBoundWidgets.cpp
        ${CMAKE_CURRENT_SOURCE_DIR}/Framework/UI/wrap_UIGuideEvent.cpp
        ${CMAKE_CURRENT_SOURCE_DIR}/Framework/UI/wrap_UITableView.cpp
    DEPS tessary_scriptwidgets tessary_scripthost_lua tessary_ui_lua tessary_widgets_lua)
