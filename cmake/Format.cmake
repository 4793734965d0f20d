# Runs clang-format over our own sources. BG_MODE=fix rewrites files in place; BG_MODE=check only reports
# files that need formatting and fails if there are any.
# Usage: cmake -DBG_ROOT=<repo> -DBG_CLANG_FORMAT=<clang-format> -DBG_MODE=fix|check -P Format.cmake

cmake_minimum_required(VERSION 3.25)

set(globs)
foreach(dir IN ITEMS engine game app tests bench)
    foreach(ext IN ITEMS h hpp inl cpp)
        list(APPEND globs "${BG_ROOT}/${dir}/*.${ext}")
    endforeach()
endforeach()
file(GLOB_RECURSE files ${globs})
if(NOT files)
    return()
endif()

if(BG_MODE STREQUAL "check")
    execute_process(COMMAND "${BG_CLANG_FORMAT}" --dry-run --Werror ${files}
                    WORKING_DIRECTORY "${BG_ROOT}" RESULT_VARIABLE rc)
    if(NOT rc EQUAL 0)
        message(FATAL_ERROR "Some files need clang-format: run `cmake --build <build> --target format`")
    endif()
else()
    execute_process(COMMAND "${BG_CLANG_FORMAT}" -i ${files} WORKING_DIRECTORY "${BG_ROOT}" RESULT_VARIABLE rc)
    if(NOT rc EQUAL 0)
        message(FATAL_ERROR "clang-format failed (${rc})")
    endif()
endif()
