# Script-bound data components: GOAnim (object tween sequences) and GenericEventMenu (event
# entries and their actions), each run by its fixed script.
tessary_library(tessary_eventdata
    SOURCES
        ${CMAKE_CURRENT_SOURCE_DIR}/Utils/EventDataTypes.cpp
    DEPS tessary_scripthost tessary_animation tessary_particles tessary_skeleton tessary_anim)
