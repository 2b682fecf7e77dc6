# Script-bound widgets (table view, tab bar, touch blocker, lazy node, quality gate, skeleton
# loader) and the tutorial guide step with its records and enumerations.
tessary_library(tessary_scriptwidgets
    SOURCES
        ${CMAKE_CURRENT_SOURCE_DIR}/Framework/UI/ScriptBoundWidgets.cpp
        ${CMAKE_CURRENT_SOURCE_DIR}/Framework/UI/ScriptWidgetTypes.cpp
        ${CMAKE_CURRENT_SOURCE_DIR}/Framework/UI/UIGuideEvent.cpp
        ${CMAKE_CURRENT_SOURCE_DIR}/Framework/UI/UITableView.cpp
    DEPS tessary_scripthost tessary_ui tessary_widgets tessary_core)
