# One spelling per header, run as a test (cmake -DROOT=<repo> -P CheckIncludes.cmake):
#  - game code is reached from the game's own root: "Scripts/...", "Scenes/...", "Zantu/...",
#    never "game/..." (nor through the repo root);
#  - test fixtures are reached as "support/...", never "tests/..." or a bare file name.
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
if(faults)
  message(FATAL_ERROR "include spelling check failed:\n${faults}")
endif()
