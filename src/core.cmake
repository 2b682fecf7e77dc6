tessary_library(tessary_core
    SOURCES
        ${CMAKE_CURRENT_SOURCE_DIR}/Config/Const.cpp
        ${CMAKE_CURRENT_SOURCE_DIR}/Framework/Attributes/Attributes.cpp
        ${CMAKE_CURRENT_SOURCE_DIR}/Framework/Extension/UnityEngineDebugExtension.cpp
        ${CMAKE_CURRENT_SOURCE_DIR}/Framework/Singleton/SingletonManager.cpp
        ${CMAKE_CURRENT_SOURCE_DIR}/Framework/Utils/ApplicationUtil.cpp
    DEPS tessary_engine)
