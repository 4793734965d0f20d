# Helpers that turn the folder layout into targets, so adding a source file, a module folder's first .cpp or
# a new test folder never needs an edit here (the globs are re-checked on every build).

include_guard(GLOBAL)

# Warnings for one of our own targets; third-party headers come in as system includes and stay quiet.
function(bg_use_warnings target)
    target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic $<$<BOOL:${BG_WERROR}>:-Werror>)
endfunction()

# Components register themselves with static initialisers in their own .cpp, which nothing else may reference;
# our static libraries are therefore linked whole, so no registration is dropped. Sets <out> to the list with
# each of our static libraries wrapped in the WHOLE_ARCHIVE link feature (CMake deduplicates repeats).
function(bg_whole_archive out)
    set(result)
    foreach(dep IN LISTS ARGN)
        if(TARGET ${dep} AND dep MATCHES "^bg_")
            get_target_property(type ${dep} TYPE)
            if(type STREQUAL "STATIC_LIBRARY")
                list(APPEND result "$<LINK_LIBRARY:WHOLE_ARCHIVE,${dep}>")
                continue()
            endif()
        endif()
        list(APPEND result ${dep})
    endforeach()
    set(${out} ${result} PARENT_SCOPE)
endfunction()

# bg_add_module(<name> DIRS <folder>... DEPS <target>...)
# Every .cpp under the folders (relative to the repo root, searched recursively) goes into one static
# library. With no sources yet the module is an INTERFACE library that still carries the include root and the
# dependencies, so targets that link it keep configuring. Sets <name>_SCOPE (PUBLIC or INTERFACE) in the
# caller's scope for further target_* calls.
function(bg_add_module name)
    cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "DIRS;DEPS")
    set(sources)
    foreach(dir IN LISTS arg_DIRS)
        file(GLOB_RECURSE dir_sources CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/${dir}/*.cpp")
        list(APPEND sources ${dir_sources})
    endforeach()
    list(SORT sources)

    if(sources)
        add_library(${name} STATIC ${sources})
        set(scope PUBLIC)
        bg_use_warnings(${name})
    else()
        add_library(${name} INTERFACE)
        set(scope INTERFACE)
        message(STATUS "${name}: no sources yet in ${arg_DIRS}, header-only for now")
    endif()
    target_include_directories(${name} ${scope} "${PROJECT_SOURCE_DIR}")
    bg_whole_archive(deps ${arg_DEPS})
    target_link_libraries(${name} ${scope} ${deps})
    set(${name}_SCOPE ${scope} PARENT_SCOPE)
endfunction()

# A folder under engine/ that no module compiles would fail only at link time, far from its cause.
function(bg_warn_unmapped_engine_folders)
    file(GLOB entries LIST_DIRECTORIES true RELATIVE "${PROJECT_SOURCE_DIR}/engine" "${PROJECT_SOURCE_DIR}/engine/*")
    foreach(entry IN LISTS entries)
        if(IS_DIRECTORY "${PROJECT_SOURCE_DIR}/engine/${entry}" AND NOT entry IN_LIST ARGN)
            file(GLOB_RECURSE stray CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/engine/${entry}/*.cpp")
            if(stray)
                message(WARNING "engine/${entry} has sources but no bg_ module compiles it: "
                                "add a bg_add_module() line for it in CMakeLists.txt")
            endif()
        endif()
    endforeach()
endfunction()

# Box2D 2.4 from Debian ships a CMake package (box2d::box2d); older or hand-built installs may only have the
# library and headers, so fall back to finding those and wrap them in the same target name.
macro(bg_find_box2d)
    find_package(box2d 2.4 QUIET CONFIG)
    if(NOT TARGET box2d::box2d)
        find_path(BG_BOX2D_INCLUDE_DIR box2d/box2d.h)
        find_library(BG_BOX2D_LIBRARY NAMES box2d)
        if(NOT BG_BOX2D_INCLUDE_DIR OR NOT BG_BOX2D_LIBRARY)
            message(FATAL_ERROR "Box2D 2.4 not found: install libbox2d-dev (tools/setup.sh does)")
        endif()
        add_library(box2d::box2d UNKNOWN IMPORTED)
        set_target_properties(box2d::box2d PROPERTIES
            IMPORTED_LOCATION "${BG_BOX2D_LIBRARY}"
            INTERFACE_INCLUDE_DIRECTORIES "${BG_BOX2D_INCLUDE_DIR}")
    endif()
endmacro()

# Sets <out> to TRUE when the compiler can build and link a libFuzzer target.
function(bg_check_fuzzer out)
    if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
        set(${out} FALSE PARENT_SCOPE)
        return()
    endif()
    include(CheckCXXSourceCompiles)
    set(CMAKE_REQUIRED_FLAGS "-fsanitize=fuzzer,address")
    set(CMAKE_REQUIRED_LINK_OPTIONS "-fsanitize=fuzzer,address")
    set(CMAKE_REQUIRED_QUIET ON)
    check_cxx_source_compiles([[
        #include <cstddef>
        #include <cstdint>
        extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t*, std::size_t) { return 0; }
    ]] BG_HAVE_LIBFUZZER)
    set(${out} ${BG_HAVE_LIBFUZZER} PARENT_SCOPE)
endfunction()

# One test executable from every .cpp under <dir> (recursively), registered test by test with CTest.
# An empty folder is skipped.
function(bg_add_test_executable exe label dir)
    file(GLOB_RECURSE sources CONFIGURE_DEPENDS "${dir}/*.cpp")
    if(NOT sources)
        return()
    endif()
    list(SORT sources)
    add_executable(${exe} ${sources})
    bg_whole_archive(support bg_testsupport)
    target_link_libraries(${exe} PRIVATE ${support} GTest::gtest_main GTest::gmock)
    bg_use_warnings(${exe})
    set_target_properties(${exe} PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/tests")

    # Listed when ctest starts rather than after linking, so a build never runs a test binary.
    gtest_discover_tests(${exe}
        TEST_PREFIX "${label}."
        TEST_LIST ${exe}_TESTS
        WORKING_DIRECTORY "${PROJECT_SOURCE_DIR}"
        DISCOVERY_MODE PRE_TEST
        DISCOVERY_TIMEOUT 120
        PROPERTIES LABELS "${label}")
    set_property(GLOBAL APPEND PROPERTY BG_TEST_EXECUTABLES ${exe})
    file(MAKE_DIRECTORY "${CMAKE_BINARY_DIR}/test-home/${exe}")
endfunction()

# tests/engine/<name> and tests/game/<name> become test_<name>; tests/content becomes test_content. Should
# a game folder share a name with an engine folder, the game one becomes test_game_<name>.
function(bg_add_test_folders)
    set(taken)
    foreach(area IN ITEMS engine game)
        file(GLOB folders LIST_DIRECTORIES true RELATIVE "${PROJECT_SOURCE_DIR}/tests/${area}"
             CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/tests/${area}/*")
        list(SORT folders)
        foreach(name IN LISTS folders)
            set(dir "${PROJECT_SOURCE_DIR}/tests/${area}/${name}")
            if(NOT IS_DIRECTORY "${dir}")
                continue()
            endif()
            set(exe test_${name})
            set(label ${name})
            if(name IN_LIST taken OR name STREQUAL "content")
                set(exe test_${area}_${name})
                set(label ${area}_${name})
                message(WARNING "tests/${area}/${name} shares its name with another test folder; "
                                "it builds as ${exe}")
            endif()
            list(APPEND taken ${name})
            bg_add_test_executable(${exe} ${label} "${dir}")
        endforeach()
    endforeach()
    bg_add_test_executable(test_content content "${PROJECT_SOURCE_DIR}/tests/content")
endfunction()

# Gives every discovered test its environment. gtest_discover_tests flattens list-valued PROPERTIES, so a
# multi-variable ENVIRONMENT cannot go through it; instead a CTest include file, run after the discovery
# files, sets it on each executable's list of tests. Call once, after the last bg_add_test_executable().
#
# Tests run from the repo root, find content/ there, never open a window or a sound device, and keep anything
# written to the user's data folder inside the build tree instead of the real home.
function(bg_finish_tests)
    get_property(executables GLOBAL PROPERTY BG_TEST_EXECUTABLES)
    set(script "# Generated by CMake: environment of the discovered tests.\n")
    foreach(exe IN LISTS executables)
        set(env
            "BG_CONTENT_DIR=${PROJECT_SOURCE_DIR}/content"
            "SDL_VIDEODRIVER=dummy"
            "SDL_AUDIODRIVER=dummy"
            "XDG_DATA_HOME=${CMAKE_BINARY_DIR}/test-home/${exe}")
        string(APPEND script
            "if(${exe}_TESTS)\n"
            "    set_tests_properties(\${${exe}_TESTS} PROPERTIES ENVIRONMENT [==[${env}]==])\n"
            "endif()\n")
    endforeach()
    set(file "${CMAKE_BINARY_DIR}/bg_test_environment.cmake")
    file(CONFIGURE OUTPUT "${file}" CONTENT "${script}" @ONLY)
    set_property(DIRECTORY "${PROJECT_SOURCE_DIR}" APPEND PROPERTY TEST_INCLUDE_FILES "${file}")
endfunction()
