# Shared helpers: one line declares a subsystem library or a test executable.

function(quibrel_warnings target)
    target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic)
    # In a unity build a source file is no longer the main file, so GCC flags a coroutine frame or class
    # that holds a type from that file's anonymous namespace; the types stay local to the combined file.
    target_compile_options(${target} PRIVATE -Wno-subobject-linkage)
    if(QUIBREL_WERROR)
        target_compile_options(${target} PRIVATE -Werror)
    endif()
endfunction()

# Unity builds (the ci and asan presets) compile several sources of a target as one file. A source
# that includes Xlib, xcb, GLib or AT-SPI headers gets those headers' macros (None, Status, Bool,
# signals) into every file after it, where they break Qt's headers; such a source is compiled alone.
function(quibrel_keep_macro_sources_apart target)
    get_target_property(sources ${target} SOURCES)
    get_target_property(folder ${target} SOURCE_DIR)
    foreach(source IN LISTS sources)
        if(NOT source MATCHES "\\.cpp$")
            continue()
        endif()
        cmake_path(ABSOLUTE_PATH source BASE_DIRECTORY "${folder}" OUTPUT_VARIABLE path)
        if(EXISTS "${path}")
            file(STRINGS "${path}" system_macros REGEX "^#include <(X11/|xcb/|glib|gio/|atspi/|libsecret/)")
            if(system_macros)
                set_source_files_properties("${path}" TARGET_DIRECTORY ${target}
                    PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
            endif()
        endif()
    endforeach()
endfunction()

# Reverses the order of the sources of every target defined in DIR and below it, which is the order in
# which unity batches take them. A source that compiles only after another of its batch (a file-local
# helper or an include that it uses but does not bring itself) then comes before that one and fails:
# the asan preset builds this way, so the two CI builds between them catch such a source, which the
# dev preset and a plain configure (no batches) would fail on.
function(quibrel_reverse_unity_order dir)
    get_property(targets DIRECTORY "${dir}" PROPERTY BUILDSYSTEM_TARGETS)
    foreach(target IN LISTS targets)
        get_target_property(type ${target} TYPE)
        if(type STREQUAL "INTERFACE_LIBRARY" OR type STREQUAL "UTILITY")
            continue()
        endif()
        get_target_property(sources ${target} SOURCES)
        if(sources)
            list(REVERSE sources)
            set_property(TARGET ${target} PROPERTY SOURCES ${sources})
        endif()
    endforeach()
    get_property(children DIRECTORY "${dir}" PROPERTY SUBDIRECTORIES)
    foreach(child IN LISTS children)
        quibrel_reverse_unity_order("${child}")
    endforeach()
endfunction()

# Adds every direct sub-folder of DIR that holds a CMakeLists.txt, depth first (src/ui/kit, ...).
function(quibrel_add_subdirectories dir)
    file(GLOB children RELATIVE "${CMAKE_CURRENT_SOURCE_DIR}/${dir}" "${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*")
    list(SORT children)
    foreach(child IN LISTS children)
        set(path "${CMAKE_CURRENT_SOURCE_DIR}/${dir}/${child}")
        if(IS_DIRECTORY "${path}" AND NOT "${dir}/${child}" STREQUAL "tests/support")
            if(EXISTS "${path}/CMakeLists.txt")
                add_subdirectory("${dir}/${child}")
            else()
                quibrel_add_subdirectories("${dir}/${child}")
            endif()
        endif()
    endforeach()
endfunction()

# quibrel_add_library(<target> [DEPS <targets...>])
# Builds every .cpp of the current folder (and its linux/ sub-folder, when present) into a static
# library whose headers are included as "<folder>/<Class>.h" from src/.
function(quibrel_add_library target)
    cmake_parse_arguments(ARG "" "" "DEPS;SOURCES" ${ARGN})
    file(GLOB sources CONFIGURE_DEPENDS
        "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp" "${CMAKE_CURRENT_SOURCE_DIR}/*.h"
        "${CMAKE_CURRENT_SOURCE_DIR}/linux/*.cpp" "${CMAKE_CURRENT_SOURCE_DIR}/linux/*.h")
    add_library(${target} STATIC ${sources} ${ARG_SOURCES})
    target_include_directories(${target} PUBLIC "${PROJECT_SOURCE_DIR}/src" "${PROJECT_BINARY_DIR}/src")
    target_link_libraries(${target} PUBLIC ${ARG_DEPS})
    quibrel_warnings(${target})
    quibrel_keep_macro_sources_apart(${target})
endfunction()

# With QUIBREL_TEST_SHARDS at N > 0 (the ci and asan presets), CTest runs each program as N processes
# that split its tests between them (GoogleTest's sharding), the X11 tests as N more that take turns,
# instead of one process per test: starting a Qt test process costs more than most tests take, and
# that start-up was most of a full run's time. A failing shard's output names the failing tests; run
# the program with --gtest_filter to repeat one.
function(quibrel_add_test_shards target x11_filter sound)
    math(EXPR last "${QUIBREL_TEST_SHARDS} - 1")
    set(others "")
    if(x11_filter)
        set(others "--gtest_filter=-${x11_filter}")
    endif()
    foreach(index RANGE ${last})
        add_test(NAME ${target}.shard${index} COMMAND ${target} ${others})
        set_tests_properties(${target}.shard${index} PROPERTIES
            ENVIRONMENT "GTEST_TOTAL_SHARDS=${QUIBREL_TEST_SHARDS};GTEST_SHARD_INDEX=${index}")
        if(sound)
            set_tests_properties(${target}.shard${index} PROPERTIES RESOURCE_LOCK audio)
        endif()
        if(x11_filter)
            add_test(NAME ${target}.x11.shard${index} COMMAND ${target} "--gtest_filter=${x11_filter}")
            set(locks x11-input)
            if(sound)
                list(APPEND locks audio)
            endif()
            set_tests_properties(${target}.x11.shard${index} PROPERTIES RESOURCE_LOCK "${locks}"
                ENVIRONMENT "QT_QPA_PLATFORM=xcb;GTEST_TOTAL_SHARDS=${QUIBREL_TEST_SHARDS};GTEST_SHARD_INDEX=${index}")
        endif()
    endforeach()
endfunction()

# quibrel_add_test(<target> [SOUND] [DEPS <targets...>] [SOURCES <files...>] [X11_TESTS <gtest filter>])
# One GoogleTest executable per src/ folder; tests are listed by CTest when it runs, never
# while building, so a broken environment cannot break the build.
# The tests that X11_TESTS selects (a GoogleTest filter, such as "*X11*") use the test session's X11
# display: they run on Qt's xcb platform and one at a time across the whole run (RESOURCE_LOCK
# "x11-input"), since they press keys, grab them and take the focus. The others stay parallel.
# SOUND marks a program with tests that ask the test session's sound server for its microphone: they
# take turns with the tests that remove that microphone or restart the server (RESOURCE_LOCK "audio").
# A test's time limit is kept inside the test process (tests/support/TestWatchdog.h), which names the
# test that ran out; ctest's --timeout (scripts/test) is only the back-stop for a process that hangs
# outside any test, so no per-test TIMEOUT is set here.
function(quibrel_add_test target)
    cmake_parse_arguments(ARG "SOUND" "X11_TESTS" "DEPS;SOURCES" ${ARGN})
    file(GLOB sources CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp" "${CMAKE_CURRENT_SOURCE_DIR}/*.h")
    add_executable(${target} ${sources} ${ARG_SOURCES})
    target_link_libraries(${target} PRIVATE quibrel_test_support ${ARG_DEPS})
    # The central model's fixture is there for every program of the dictation layer and above (it is a
    # static library: a program that does not use it takes nothing from it).
    if(ARG_DEPS MATCHES "quibrel_(dictation|ui_|shell)")
        target_link_libraries(${target} PRIVATE quibrel_app_model_fixture)
    endif()
    quibrel_warnings(${target})
    quibrel_keep_macro_sources_apart(${target})
    if(QUIBREL_TEST_SHARDS GREATER 0)
        quibrel_add_test_shards(${target} "${ARG_X11_TESTS}" "${ARG_SOUND}")
    else()
        # One CTest entry per test, with the same locks as the shards above.
        set(sound_lock "")
        if(ARG_SOUND)
            set(sound_lock PROPERTIES RESOURCE_LOCK audio)
        endif()
        if(ARG_X11_TESTS)
            gtest_discover_tests(${target} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60 NO_PRETTY_VALUES
                TEST_FILTER "-${ARG_X11_TESTS}" ${sound_lock})
            gtest_discover_tests(${target} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60 NO_PRETTY_VALUES
                TEST_FILTER "${ARG_X11_TESTS}" TEST_LIST ${target}_X11_TESTS
                PROPERTIES RESOURCE_LOCK x11-input ENVIRONMENT QT_QPA_PLATFORM=xcb)
            if(ARG_SOUND)
                # The discovered tests' properties take no list, so the second lock is set on them
                # by a script CTest reads after the discovery's own.
                set(script "${CMAKE_CURRENT_BINARY_DIR}/${target}_sound_lock.cmake")
                file(WRITE "${script}"
                    "set_tests_properties(\${${target}_X11_TESTS} PROPERTIES RESOURCE_LOCK \"x11-input;audio\")\n")
                set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${script}")
            endif()
        else()
            gtest_discover_tests(${target} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60 NO_PRETTY_VALUES ${sound_lock})
        endif()
    endif()
endfunction()
