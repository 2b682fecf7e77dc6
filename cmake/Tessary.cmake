# Build helpers shared by every module.
#
#   tessary_library(name SOURCES a.cpp ... [DEPS lib ...] [PRIVATE_DEPS lib ...])
#   tessary_test(name SOURCES a.cpp ... [DEPS lib ...] [LABELS tsan ...])
#   tessary_bench(name SOURCES a.cpp ... [DEPS lib ...])
#   tessary_fuzz(name SOURCES a.cpp ... [DEPS lib ...])
#   tessary_add_subdirectories(dir)   adds every direct subfolder holding a CMakeLists.txt

set(TESSARY_WARNINGS -Wall -Wextra -Wno-unused-parameter)

if(TESSARY_SANITIZE)
    set(_san -fsanitize=${TESSARY_SANITIZE} -fno-omit-frame-pointer)
    if(TESSARY_SANITIZE MATCHES "undefined")
        list(APPEND _san -fno-sanitize-recover=all)
    endif()
    add_compile_options(${_san})
    add_link_options(${_san})
endif()

function(tessary_library name)
    cmake_parse_arguments(A "" "" "SOURCES;DEPS;PRIVATE_DEPS" ${ARGN})
    add_library(${name} STATIC ${A_SOURCES})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src ${PROJECT_SOURCE_DIR}/platform)
    target_compile_options(${name} PRIVATE ${TESSARY_WARNINGS})
    target_link_libraries(${name} PUBLIC ${A_DEPS} PRIVATE ${A_PRIVATE_DEPS})
    if(TESSARY_DEBUG_LOG)
        target_compile_definitions(${name} PUBLIC DEBUG_LOG=1)
    endif()
endfunction()

function(tessary_test name)
    cmake_parse_arguments(A "" "" "SOURCES;DEPS;LABELS" ${ARGN})
    if(TESSARY_TSAN_ONLY AND NOT "tsan" IN_LIST A_LABELS)
        return()
    endif()
    add_executable(${name} ${A_SOURCES})
    target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
    target_compile_options(${name} PRIVATE ${TESSARY_WARNINGS})
    target_link_libraries(${name} PRIVATE ${A_DEPS} GTest::gtest GTest::gmock GTest::gtest_main)
    target_compile_definitions(${name} PRIVATE
        TESSARY_SOURCE_DIR="${PROJECT_SOURCE_DIR}" TESSARY_BINARY_DIR="${PROJECT_BINARY_DIR}")
    set(_props ENVIRONMENT "TESSARY_SOURCE_DIR=${PROJECT_SOURCE_DIR}")
    if(A_LABELS)
        list(APPEND _props LABELS "${A_LABELS}")
    endif()
    gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST PROPERTIES ${_props})
endfunction()

function(tessary_bench name)
    cmake_parse_arguments(A "" "" "SOURCES;DEPS" ${ARGN})
    add_executable(${name} ${A_SOURCES})
    # bench/ for BenchSupport.h, tests/ for the temporary folders of common/TestSupport.h.
    target_include_directories(${name}
        PRIVATE ${PROJECT_SOURCE_DIR}/bench ${PROJECT_SOURCE_DIR}/tests)
    target_compile_options(${name} PRIVATE ${TESSARY_WARNINGS})
    target_link_libraries(${name} PRIVATE ${A_DEPS} benchmark::benchmark benchmark::benchmark_main)
endfunction()

# Runs the given GoogleTest cases of `target` as the unprivileged user nobody when ctest
# runs as root (CI does): tests of unreadable folders skip themselves as root, so this is
# where they run. A skip fails it.
function(tessary_unprivileged_test name target filter)
    if(NOT TARGET ${target})
        return() # not built in this configuration (the thread-sanitizer run builds only its own)
    endif()
    add_test(NAME ${name}
        COMMAND sh -c "if [ \"$(id -u)\" = 0 ]; then exec setpriv --reuid=65534 --regid=65534 --clear-groups \"$@\"; else exec \"$@\"; fi"
            sh $<TARGET_FILE:${target}> --gtest_filter=${filter})
    set_tests_properties(${name} PROPERTIES FAIL_REGULAR_EXPRESSION "\\[  SKIPPED \\]")
endfunction()

function(tessary_fuzz name)
    cmake_parse_arguments(A "" "" "SOURCES;DEPS" ${ARGN})
    add_executable(${name} ${A_SOURCES})
    target_compile_options(${name} PRIVATE -fsanitize=fuzzer,address,undefined)
    target_link_options(${name} PRIVATE -fsanitize=fuzzer,address,undefined)
    target_link_libraries(${name} PRIVATE ${A_DEPS})
    # Seeds, when present, live in fuzz/corpus/<name>/ (copied so runs never write into the tree).
    set(_corpus ${PROJECT_BINARY_DIR}/fuzz-corpus/${name})
    file(MAKE_DIRECTORY ${_corpus})
    if(EXISTS ${PROJECT_SOURCE_DIR}/fuzz/corpus/${name})
        file(COPY ${PROJECT_SOURCE_DIR}/fuzz/corpus/${name}/ DESTINATION ${_corpus})
    endif()
    add_test(NAME ${name} COMMAND ${name} -max_total_time=${TESSARY_FUZZ_SECONDS} -rss_limit_mb=2048 ${_corpus})
    set_tests_properties(${name} PROPERTIES LABELS fuzz)
    set_property(GLOBAL APPEND PROPERTY TESSARY_FUZZ_TARGETS ${name})
endfunction()

function(tessary_add_subdirectories dir)
    file(GLOB _children RELATIVE ${dir} ${dir}/*)
    list(SORT _children)
    foreach(child ${_children})
        if(IS_DIRECTORY ${dir}/${child} AND EXISTS ${dir}/${child}/CMakeLists.txt)
            add_subdirectory(${dir}/${child})
        endif()
    endforeach()
endfunction()

# Fuzz builds instrument every library for coverage; the targets add the fuzzer main.
if(TESSARY_FUZZ)
    add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer)
    add_link_options(-fsanitize=address,undefined)
    set(TESSARY_FUZZ_SECONDS 20 CACHE STRING "Seconds each fuzz target runs under ctest")
endif()

# A library of wrap files whose LUA_BINDINGS registrations must survive static linking:
#   tessary_lua_bindings(tessary_foo_lua SOURCES .../wrap_Foo.cpp DEPS tessary_foo)
# Link the resulting target like any other; its objects are always linked whole.
function(tessary_lua_bindings name)
    cmake_parse_arguments(A "" "" "SOURCES;DEPS" ${ARGN})
    tessary_library(${name}_objects SOURCES ${A_SOURCES} DEPS tessary_lua ${A_DEPS})
    add_library(${name} INTERFACE)
    target_link_libraries(${name} INTERFACE "$<LINK_LIBRARY:WHOLE_ARCHIVE,${name}_objects>")
    # The player and the scripted checks link every script face there is.
    set_property(GLOBAL APPEND PROPERTY TESSARY_BINDING_LIBS ${name})
endfunction()
