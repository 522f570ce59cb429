# Checks that services/ and game/ open no file but through the engine, run as a test
# (cmake -DROOT=<repo> -P CheckDataFolderSource.cmake).  Every file of the data folder is read and
# written by the one data-folder reader and writer (engine/AtomicFile: no link followed, regular
# files only, a size cap, atomic replacement), logs by engine/RotatingFile, and assets through
# engine/Assets; a stream, a C file or a system call that opens a file anywhere else would bypass
# those protections (a FIFO hangs it, a link leads it out of the folder, a huge file fills memory).
include(${CMAKE_CURRENT_LIST_DIR}/SourceCheck.cmake)
file(GLOB_RECURSE sources ${ROOT}/services/*.h ${ROOT}/services/*.cpp ${ROOT}/game/*.h ${ROOT}/game/*.cpp)
list(LENGTH sources count)
if(count LESS 50)
  message(FATAL_ERROR "found only ${count} sources under ${ROOT}/services and ${ROOT}/game")
endif()

# Each entry: a regular expression, then what it stands for.  "(^|[^A-Za-z0-9_.>:])" keeps member
# calls of our own (assets.open(...), x->open(...)) and longer names (reopen, OpenRegular) apart.
set(ways
    "#include <(fstream|fcntl\\.h|sys/mman\\.h)>|a header for opening files"
    "std::(i|o)?fstream|a file stream"
    "std::filebuf|a file stream buffer"
    "(^|[^A-Za-z0-9_.>])f(re)?open\\(|a C file (fopen)"
    "(^|[^A-Za-z0-9_.>])fdopen\\(|a C file (fdopen)"
    "(^|[^A-Za-z0-9_.>])popen\\(|a pipe to a program (popen)"
    "(^|[^A-Za-z0-9_.>])(::)?open(at|at2)?\\(|the open system call"
    "(^|[^A-Za-z0-9_.>])(::)?creat\\(|the creat system call"
    "(^|[^A-Za-z0-9_.>])(::)?mmap\\(|a mapped file"
    "std::filesystem::copy(_file)?\\(|a file copied past the writer")
set(faults "")
foreach(entry ${ways})
  string(FIND "${entry}" "|" bar REVERSE)
  string(SUBSTRING "${entry}" 0 ${bar} pattern)
  math(EXPR after "${bar} + 1")
  string(SUBSTRING "${entry}" ${after} -1 what)
  source_check_forbid(faults FILES ${sources} PATTERN "${pattern}"
                      MESSAGE "opens a file through ${what} (\"<hit>\"); use engine::AtomicFile (data folder) or engine::Assets")
endforeach()
source_check_report("${faults}" "data-folder source check" "${count} files open files only through the engine")
