# Scans the #include lines of every layer for what the layering forbids (run by CTest as LayerIncludes):
# the include roots of the build keep a layer from finding another layer's headers, but system
# headers are on the default path for everyone. -DROOT=<repository root>.
#
# Rules (a path prefix and what files under it must not include):
# - Engine/ knows nothing of the game: no Code/, Sdk/, Plugins/, Server/ or App/ header.
# - Sdk/ and Plugins/ stand below the game: no Code/, Server/ or App/ header.
# - Code/ sees only Engine/, Sdk/ and Plugins/: no Server/ or App/ header, and no SDL, curl or pugixml;
#   nlohmann/json only in Code/Util/, where the JSON mechanics of the game live.
# - Engine/UI/: each folder uses only the folders before it in UiLayers, and none uses UIDocument.h.
if(NOT ROOT)
  message(FATAL_ERROR "pass -DROOT=<repository root>")
endif()

set(UiLayers Base Style Paint Input Animation Elements Layout Templates)
set(GameHeaders "\"(Code|Server|App)/")
set(Engine3rd "<(SDL2/|SDL[_.]|curl/|pugixml|nlohmann/)|\"(SDL|curl|pugixml|nlohmann)")

set(violations "")
macro(check_file file)
  file(RELATIVE_PATH rel ${ROOT} ${file})
  file(STRINGS ${file} lines REGEX "^[ \t]*#[ \t]*include")
  set(forbidden "")
  if(rel MATCHES "^Engine/")
    set(forbidden "\"(Code|Sdk|Plugins|Server|App)/")
  elseif(rel MATCHES "^(Sdk|Plugins)/")
    set(forbidden "${GameHeaders}")
  elseif(rel MATCHES "^Code/Util/")
    set(forbidden "\"(Server|App)/|<(SDL2/|SDL[_.]|curl/|pugixml)")
  elseif(rel MATCHES "^Code/")
    set(forbidden "\"(Server|App)/|${Engine3rd}")
  endif()
  set(uiIndex -1)
  if(rel MATCHES "^Engine/UI/([A-Za-z]+)/")
    list(FIND UiLayers ${CMAKE_MATCH_1} uiIndex)
  endif()
  foreach(line ${lines})
    string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*" "" target "${line}")
    if(forbidden AND target MATCHES "^(${forbidden})")
      list(APPEND violations "${rel}: ${target}")
    endif()
    if(uiIndex GREATER -1)
      if(target MATCHES "^\"Engine/UI/UIDocument.h\"")
        list(APPEND violations "${rel}: ${target} (Engine/UI folders stand below the document)")
      elseif(target MATCHES "^\"Engine/UI/([A-Za-z]+)/")
        list(FIND UiLayers ${CMAKE_MATCH_1} targetIndex)
        if(targetIndex GREATER uiIndex)
          list(APPEND violations "${rel}: ${target} (Engine/UI/${CMAKE_MATCH_1} stands above this folder)")
        endif()
      endif()
    endif()
  endforeach()
endmacro()

foreach(layer Engine Sdk Plugins Code)
  file(GLOB_RECURSE files ${ROOT}/${layer}/*.h ${ROOT}/${layer}/*.hpp ${ROOT}/${layer}/*.cpp ${ROOT}/${layer}/*.cc)
  foreach(file ${files})
    check_file(${file})
  endforeach()
endforeach()

list(LENGTH violations count)
if(count GREATER 0)
  list(JOIN violations "\n  " text)
  message(FATAL_ERROR "${count} include(s) against the layering:\n  ${text}")
endif()
message(STATUS "layer includes: no violation")
