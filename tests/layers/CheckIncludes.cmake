# Scans the #include lines of every layer for what the layering forbids (run by CTest as LayerIncludes):
# the include roots of the build keep a layer from finding another layer's headers, but system
# headers are on the default path for everyone. -DROOT=<repository root>.
#
# Rules (a path prefix and what files under it must not include):
# - Engine/ knows nothing of the game: no Code/, Sdk/, Plugins/, Server/ or App/ header.
# - Sdk/ and Plugins/ stand below the game: no Code/, Server/ or App/ header.
# - Code/ sees only Engine/, Sdk/ and Plugins/: no Server/ or App/ header, and no SDL, curl or pugixml;
#   nlohmann/json only in Code/Util/, where the JSON mechanics of the game live. Inside, each folder
#   uses only the folders before it in CodeLayers (Util < Services < Game < UI). Inside Code/UI/ each
#   folder uses only the folders before it in CodeUiLayers and no file at Code/UI/ itself (the manager,
#   the catalog), and the manager (Code/UI/UIManager.*) includes no screen folder: it knows screens by name.
# - Engine/UI/: each folder uses only the folders before it in UiLayers, and none uses UIDocument.h.
# - Server/ stands apart from the game: no Engine/, Code/, Sdk/, Plugins/ or App/ header. Each of its
#   folders uses only the folders before it in ServerLayers, and none the composition at the top
#   (Server/LocalBackend.h).
if(NOT ROOT)
  message(FATAL_ERROR "pass -DROOT=<repository root>")
endif()

set(UiLayers Base Style Paint Input Animation Elements Layout Templates Document)
set(CodeLayers Util Services Game UI)
set(CodeUiLayers Library Parameters Modals Popups)
set(ServerLayers Time Crypto Store Keys Http Auth Attribution Puzzles)
set(GameHeaders "\"(Code|Server|App)/")
set(Engine3rd "<(SDL2/|SDL[_.]|curl/|pugixml|nlohmann/)|\"(SDL|curl|pugixml|nlohmann)")

set(violations "")

# Layers inside a folder: under PREFIX each folder includes only the folders before it in the list named
# LAYERS, and none the header TOP matches (a regex; "" for none), for the reason WHY. REQUIRED: a folder
# under PREFIX that the list leaves out is a violation itself. TARGETSVAR names the list of what rel includes.
function(check_folders rel targetsVar prefix layers required top why)
  if(NOT rel MATCHES "^${prefix}([A-Za-z]+)/")
    return()
  endif()
  list(FIND ${layers} ${CMAKE_MATCH_1} rank)
  if(rank EQUAL -1)
    if(required)
      list(APPEND violations "${rel}: ${prefix}${CMAKE_MATCH_1} is not in ${layers}")
      set(violations "${violations}" PARENT_SCOPE)
    endif()
    return()
  endif()
  foreach(target ${${targetsVar}})
    if(top AND target MATCHES "^\"(${top})\"")
      list(APPEND violations "${rel}: ${target} (${why})")
    elseif(target MATCHES "^\"${prefix}([A-Za-z]+)/")
      list(FIND ${layers} ${CMAKE_MATCH_1} targetIndex)
      if(targetIndex GREATER rank)
        list(APPEND violations "${rel}: ${target} (${prefix}${CMAKE_MATCH_1} stands above this folder)")
      endif()
    endif()
  endforeach()
  set(violations "${violations}" PARENT_SCOPE)
endfunction()

macro(check_file file)
  file(RELATIVE_PATH rel ${ROOT} ${file})
  file(STRINGS ${file} lines REGEX "^[ \t]*#[ \t]*include")
  set(targets "")
  foreach(line ${lines})
    string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*" "" target "${line}")
    list(APPEND targets "${target}")
  endforeach()
  set(forbidden "")
  if(rel MATCHES "^Engine/")
    set(forbidden "\"(Code|Sdk|Plugins|Server|App)/")
  elseif(rel MATCHES "^(Sdk|Plugins)/")
    set(forbidden "${GameHeaders}")
  elseif(rel MATCHES "^Code/Util/")
    set(forbidden "\"(Server|App)/|<(SDL2/|SDL[_.]|curl/|pugixml)")
  elseif(rel MATCHES "^Code/")
    set(forbidden "\"(Server|App)/|${Engine3rd}")
  elseif(rel MATCHES "^Server/")
    set(forbidden "\"(Engine|Code|Sdk|Plugins|App)/")
  endif()
  if(forbidden)
    foreach(target ${targets})
      if(target MATCHES "^(${forbidden})")
        list(APPEND violations "${rel}: ${target}")
      endif()
    endforeach()
  endif()
  check_folders(${rel} targets "Engine/UI/" UiLayers FALSE "Engine/UI/UIDocument\\.h"
                "Engine/UI folders stand below the document")
  check_folders(${rel} targets "Code/" CodeLayers TRUE "" "")
  check_folders(${rel} targets "Code/UI/" CodeUiLayers TRUE "Code/UI/[A-Za-z]+\\.h"
                "the manager and the catalog stand above every Code/UI folder")
  if(rel MATCHES "^Code/UI/UIManager\\.")
    foreach(target ${targets})
      if(target MATCHES "^\"Code/UI/(Modals|Popups)/")
        list(APPEND violations "${rel}: ${target} (the manager knows screens by name)")
      endif()
    endforeach()
  endif()
  check_folders(${rel} targets "Server/" ServerLayers TRUE "Server/[A-Za-z]+\\.h"
                "the composition stands above every Server folder")
endmacro()

foreach(layer Engine Sdk Plugins Code Server)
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
