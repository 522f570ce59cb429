# Checks on the screens' sources, run as a test (cmake -DROOT=<repo> -P CheckSceneSource.cmake):
#  - one palette: no colour literal (Rgb(...), Color{...}, Color(...) with numbers) in game/Scenes
#    outside Palette.h; the ball themes' colours (BallThemeCatalogue.cpp) and the figures' shading
#    (BallFigures.cpp, SpriteLooks.cpp) are looks, not screen colours;
#  - one canvas size: no 750 or 1334 literal in game/Scenes (SceneKit::kCanvasSize and friends,
#    from Canvas::kReferenceWidth/Height);
#  - one set of view helpers: no script in game/ writes its own SetActive/SetText/SetInteractable/
#    Show/IsShown over references (call view:: from Scripts/ViewHelpers.h).
file(GLOB scenes ${ROOT}/game/Scenes/*.h ${ROOT}/game/Scenes/*.cpp)
file(GLOB_RECURSE scripts ${ROOT}/game/*.h ${ROOT}/game/*.cpp)
list(LENGTH scenes count)
if(count LESS 10)
  message(FATAL_ERROR "found only ${count} files in ${ROOT}/game/Scenes")
endif()

set(faults "")
foreach(f ${scenes})
  file(READ ${f} text)
  file(RELATIVE_PATH rel ${ROOT} ${f})
  if(NOT rel MATCHES "/(Palette\\.h|BallThemeCatalogue\\.cpp|BallFigures\\.cpp|SpriteLooks\\.cpp)$")
    string(REGEX MATCH "(Rgb\\(|Color *[{(]) *[0-9.]" hit "${text}")
    if(hit)
      string(APPEND faults "${rel}: a colour literal \"${hit}...\"; name it in Scenes/Palette.h\n")
    endif()
  endif()
  string(REGEX MATCH "(^|[^A-Za-z0-9_.])(750|1334)([^0-9.]|$)" hit "${text}")
  if(hit)
    string(APPEND faults "${rel}: the canvas size as a literal; use SceneKit::kCanvasSize, kCanvasWidth, kCanvasHeight\n")
  endif()
endforeach()
foreach(f ${scripts})
  file(RELATIVE_PATH rel ${ROOT} ${f})
  if(rel STREQUAL "game/Scripts/ViewHelpers.h")
    continue()
  endif()
  file(READ ${f} text)
  string(REGEX MATCH "\n(inline |static )?(void|bool) (SetActive|SetText|SetInteractable|Show|IsShown)\\((const )?engine::(Ref<|GameObject\\*)" hit "${text}")
  if(hit)
    string(APPEND faults "${rel}: its own view helper; call view:: (Scripts/ViewHelpers.h)\n")
  endif()
endforeach()
if(faults)
  message(FATAL_ERROR "scene source check failed:\n${faults}")
endif()
message(STATUS "scene source check: ${count} scene files clean")
