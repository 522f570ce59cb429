# One spelling per header, run as a test (cmake -DROOT=<repo> -P CheckIncludes.cmake):
#  - game code is reached from the game's own root: "Scripts/...", "Scenes/...", "Zantu/...",
#    never "game/..." (nor through the repo root);
#  - test fixtures are reached as "support/...", never "tests/..." or a bare file name;
#  - the game's tests lie in tests/game/ in the folder of what they test: every folder holding a
#    test matches a folder of game/ (Scripts/Ad, Scenes, Zantu/ExternalOffers/Scripts/Flow, ...).
include(${CMAKE_CURRENT_LIST_DIR}/SourceCheck.cmake)
file(GLOB_RECURSE sources ${ROOT}/game/*.h ${ROOT}/game/*.cpp ${ROOT}/tests/*.h ${ROOT}/tests/*.cpp
     ${ROOT}/tools/*.h ${ROOT}/tools/*.cpp ${ROOT}/bench/*.cpp ${ROOT}/app/*.h ${ROOT}/app/*.cpp)
set(faults "")
foreach(f ${sources})
  file(STRINGS ${f} lines REGEX "^#include \"")
  file(RELATIVE_PATH rel ${ROOT} ${f})
  foreach(line ${lines})
    if(line MATCHES "^#include \"(game|tests)/")
      string(APPEND faults "${rel}: ${line}\n")
    elseif(line MATCHES "^#include \"[A-Za-z]+Fixture\\.h\"")
      string(APPEND faults "${rel}: ${line} (fixtures are \"support/...\")\n")
    endif()
  endforeach()
endforeach()
file(GLOB_RECURSE game_tests RELATIVE ${ROOT}/tests/game ${ROOT}/tests/game/*.cpp)
foreach(t ${game_tests})
  get_filename_component(dir ${t} DIRECTORY)
  if(dir STREQUAL "" OR NOT IS_DIRECTORY ${ROOT}/game/${dir})
    string(APPEND faults "tests/game/${t}: not in a folder that mirrors game/\n")
  endif()
endforeach()
list(LENGTH sources count)
source_check_report("${faults}" "include spelling or test folder check" "${count} files clean")
