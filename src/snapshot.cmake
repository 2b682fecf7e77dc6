# The UI snapshot with effects: UIEffectSnapshotRequest, UIEffectSnapshotUpdater and the
# UIEffectSnapshot image.
tessary_library(tessary_snapshot
    SOURCES
        ${CMAKE_CURRENT_SOURCE_DIR}/Snapshot/UIEffectSnapshot.cpp
        ${CMAKE_CURRENT_SOURCE_DIR}/Snapshot/UIEffectSnapshotRequest.cpp
        ${CMAKE_CURRENT_SOURCE_DIR}/Snapshot/UIEffectSnapshotUpdater.cpp
    DEPS tessary_ui tessary_render)
