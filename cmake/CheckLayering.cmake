# Checks the include rules between layers; run by CTest as layering.IncludeRules.
#   - engine/ never includes game code;
#   - only engine/render, engine/audio, engine/input and engine/platform include SDL;
#   - only engine/physics includes Box2D;
#   - game/ includes neither SDL nor Box2D.
# Usage: cmake -DBG_ROOT=<repo root> -P CheckLayering.cmake

cmake_minimum_required(VERSION 3.25)

if(NOT BG_ROOT)
    message(FATAL_ERROR "CheckLayering: pass -DBG_ROOT=<repo root>")
endif()

set(sdl_allowed render audio input platform)
set(box2d_allowed physics)
set(violations 0)

function(bg_report file line what)
    file(RELATIVE_PATH rel "${BG_ROOT}" "${file}")
    message("${rel}: ${what}: ${line}")
endfunction()

file(GLOB_RECURSE sources
     "${BG_ROOT}/engine/*.h" "${BG_ROOT}/engine/*.hpp" "${BG_ROOT}/engine/*.inl" "${BG_ROOT}/engine/*.cpp"
     "${BG_ROOT}/game/*.h" "${BG_ROOT}/game/*.hpp" "${BG_ROOT}/game/*.inl" "${BG_ROOT}/game/*.cpp")

foreach(file IN LISTS sources)
    file(RELATIVE_PATH rel "${BG_ROOT}" "${file}")
    string(REGEX MATCH "^([^/]+)/([^/]+)" top "${rel}")
    set(area "${CMAKE_MATCH_1}")
    set(module "${CMAKE_MATCH_2}")

    file(STRINGS "${file}" includes REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"]")
    foreach(line IN LISTS includes)
        string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*[<\"]([^>\"]*)[>\"].*$" "\\1" header "${line}")
        string(TOLOWER "${header}" lower)
        set(is_sdl FALSE)
        set(is_box2d FALSE)
        if(lower MATCHES "^sdl2?/" OR lower MATCHES "^sdl[_.a-z0-9]*\\.h$")
            set(is_sdl TRUE)
        endif()
        if(lower MATCHES "^box2d/" OR lower MATCHES "^box2d\\.h$")
            set(is_box2d TRUE)
        endif()

        if(area STREQUAL "engine")
            if(header MATCHES "^game/")
                bg_report("${file}" "${line}" "engine code includes game code")
                math(EXPR violations "${violations} + 1")
            endif()
            if(is_sdl AND NOT module IN_LIST sdl_allowed)
                bg_report("${file}" "${line}" "SDL outside engine/render, audio, input, platform")
                math(EXPR violations "${violations} + 1")
            endif()
            if(is_box2d AND NOT module IN_LIST box2d_allowed)
                bg_report("${file}" "${line}" "Box2D outside engine/physics")
                math(EXPR violations "${violations} + 1")
            endif()
        elseif(area STREQUAL "game")
            if(is_sdl OR is_box2d)
                bg_report("${file}" "${line}" "game code reaches SDL or Box2D directly")
                math(EXPR violations "${violations} + 1")
            endif()
        endif()
    endforeach()
endforeach()

list(LENGTH sources checked)
if(violations GREATER 0)
    message(FATAL_ERROR "${violations} include(s) break the layering rules (${checked} files checked)")
endif()
message("layering: ${checked} files checked, no rule broken")
