# File helpers (sizes, digests, lines, whole-file loads, also inside the package archive) and
# the folder listings of the application utility.
find_package(ICU REQUIRED COMPONENTS i18n uc)
tessary_library(tessary_files
    SOURCES
        ${CMAKE_CURRENT_SOURCE_DIR}/Framework/Extension/UnityIOExtensionFiles.cpp
        ${CMAKE_CURRENT_SOURCE_DIR}/Framework/Utils/ApplicationUtilDirectory.cpp
    DEPS tessary_core tessary_engine tessary_web
    PRIVATE_DEPS PkgConfig::NETTLE ICU::i18n ICU::uc)
