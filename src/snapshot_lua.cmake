# Script face of the UI snapshot: Native.UIEffectSnapshot, Native.UIEffectSnapshotRequest
# (with its enumerations) and Native.UIEffectSnapshotUpdater; the wrap file also registers
# the scene type "UIEffectSnapshot".
tessary_lua_bindings(tessary_snapshot_lua
    SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/Snapshot/wrap_UIEffectSnapshot.cpp
    DEPS tessary_snapshot tessary_ui_lua tessary_render_lua)
