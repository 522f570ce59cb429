# Checks on the engine's sources, run as a test (cmake -DROOT=<repo> -P CheckEngineSource.cmake):
#  - one guard: no log-and-continue `catch (...)` outside engine/Guarded.h (call engine::Guarded);
#  - no game art: engine/ quotes none of the sprite names the game registers (read from
#    game/Scenes/SpriteLooks.cpp and BallFigures.cpp) and names none of the game's words below; the
#    game registers its looks with RegisterSprite at start-up, the app names the data folder;
#  - the animator core (Animator, AnimationCurve) includes no interface header.
include(${CMAKE_CURRENT_LIST_DIR}/SourceCheck.cmake)
file(GLOB_RECURSE sources ${ROOT}/engine/*.h ${ROOT}/engine/*.cpp)
list(LENGTH sources count)
if(count EQUAL 0)
  message(FATAL_ERROR "no engine sources under ${ROOT}/engine")
endif()

# Words of the game that the engine must not hold (matched where a word starts, case-sensitive).
set(game_names ballsort BallSort BallFigure DrawBall SpriteFigure ContainerCtrl ContentCtrl ScenePlayManager IMG_ BUT_)
# The sprite names the game registers, to be found nowhere in engine/ as a quoted string.
set(sprite_names "")
foreach(looks ${ROOT}/game/Scenes/SpriteLooks.cpp ${ROOT}/game/Scenes/BallFigures.cpp)
  file(READ ${looks} text)
  string(REGEX MATCHALL "{\"[A-Za-z_]+\"," found "${text}")
  foreach(m ${found})
    string(REGEX REPLACE "^{\"([A-Za-z_]+)\",$" "\\1" name "${m}")
    list(APPEND sprite_names ${name})
  endforeach()
endforeach()
list(LENGTH sprite_names sprite_count)
if(sprite_count LESS 20)
  message(FATAL_ERROR "found only ${sprite_count} sprite names in game/Scenes; has the table moved?")
endif()

set(faults "")
source_check_forbid(faults FILES ${sources} SKIP "^engine/Guarded\\.h$"
                    PATTERN "catch \\(\\.\\.\\.\\) *{[^}]*LogException"
                    MESSAGE "a catch (...) that logs and goes on; use engine::Guarded")
source_check_forbid(faults FILES ${sources} ONLY "^engine/(Animator|AnimationCurve)\\."
                    PATTERN "#include \"engine/ui/" MESSAGE "the animator core includes an interface header")
foreach(f ${sources})
  file(READ ${f} text)
  file(RELATIVE_PATH rel ${ROOT} ${f})
  foreach(name ${sprite_names})
    string(FIND "${text}" "\"${name}\"" at)
    if(NOT at EQUAL -1)
      string(APPEND faults "${rel}: quotes the game's sprite \"${name}\"\n")
    endif()
  endforeach()
  foreach(name ${game_names})
    string(REGEX MATCH "(^|[^A-Za-z0-9_])${name}" hit "${text}")
    if(hit)
      string(APPEND faults "${rel}: names the game's \"${name}\"\n")
    endif()
  endforeach()
endforeach()
source_check_report("${faults}" "engine source check" "${count} files clean of ${sprite_count} sprite names")
