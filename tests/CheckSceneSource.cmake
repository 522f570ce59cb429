# Checks on the screens' sources, run as a test (cmake -DROOT=<repo> -P CheckSceneSource.cmake):
#  - one palette: no colour literal (Rgb(...), Color{...}, Color(...) with numbers) in game/Scenes
#    outside Palette.h; the ball themes' colours (BallThemeCatalogue.cpp) and the figures' shading
#    (BallFigures.cpp, StoreFigures.cpp, SpriteLooks.cpp) are looks, not screen colours;
#  - one canvas size: no 750 or 1334 literal in game/Scenes (SceneKit::kCanvasSize and friends,
#    from Canvas::kReferenceWidth/Height);
#  - one set of view helpers: no script in game/ writes its own SetActive/SetText/SetInteractable/
#    Show/IsShown over references (call view:: from Scripts/ViewHelpers.h).
include(${CMAKE_CURRENT_LIST_DIR}/SourceCheck.cmake)
file(GLOB scenes ${ROOT}/game/Scenes/*.h ${ROOT}/game/Scenes/*.cpp)
file(GLOB_RECURSE scripts ${ROOT}/game/*.h ${ROOT}/game/*.cpp)
list(LENGTH scenes count)
if(count LESS 10)
  message(FATAL_ERROR "found only ${count} files in ${ROOT}/game/Scenes")
endif()

set(faults "")
source_check_forbid(faults FILES ${scenes} SKIP "/(Palette\\.h|BallThemeCatalogue\\.cpp|BallFigures\\.cpp|StoreFigures\\.cpp|SpriteLooks\\.cpp)$"
                    PATTERN "(Rgb\\(|Color *[{(]) *[0-9.]"
                    MESSAGE "a colour literal \"<hit>...\"; name it in Scenes/Palette.h")
source_check_forbid(faults FILES ${scenes} PATTERN "(^|[^A-Za-z0-9_.])(750|1334)([^0-9.]|$)"
                    MESSAGE "the canvas size as a literal; use SceneKit::kCanvasSize, kCanvasWidth, kCanvasHeight")
source_check_forbid(faults FILES ${scripts} SKIP "^game/Scripts/ViewHelpers\\.h$"
                    PATTERN "\n(inline |static )?(void|bool) (SetActive|SetText|SetInteractable|Show|IsShown)\\((const )?engine::(Ref<|GameObject\\*)"
                    MESSAGE "its own view helper; call view:: (Scripts/ViewHelpers.h)")
source_check_report("${faults}" "scene source check" "${count} scene files clean")
