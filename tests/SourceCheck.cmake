# What the source checks share (included by the Check*.cmake scripts, which run as tests with
# -DROOT=<repo>).  Each gathers its fault lines, "<path from ROOT>: <what is wrong>", in one
# variable and ends with source_check_report.
#
#   set(faults "")
#   source_check_forbid(faults FILES ${sources} PATTERN "catch \\(\\.\\.\\.\\)" MESSAGE "a catch-all"
#                       SKIP "^engine/Guarded\\.h$")
#   source_check_report("${faults}" "engine source check" "${count} files clean")

# Adds a fault line for every file of FILES whose text matches PATTERN.  ONLY and SKIP (regular
# expressions on the path from ROOT) narrow the files looked at.  In MESSAGE, <hit> stands for
# the text that matched.
function(source_check_forbid faults_var)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "PATTERN;MESSAGE;ONLY;SKIP" "FILES")
  set(out "${${faults_var}}")
  foreach(f ${arg_FILES})
    file(RELATIVE_PATH rel ${ROOT} ${f})
    if((arg_ONLY AND NOT rel MATCHES "${arg_ONLY}") OR (arg_SKIP AND rel MATCHES "${arg_SKIP}"))
      continue()
    endif()
    file(READ ${f} text)
    string(REGEX MATCH "${arg_PATTERN}" hit "${text}")
    if(hit)
      string(REPLACE "<hit>" "${hit}" message "${arg_MESSAGE}")
      string(APPEND out "${rel}: ${message}\n")
    endif()
  endforeach()
  set(${faults_var} "${out}" PARENT_SCOPE)
endfunction()

# Fails the check with its fault lines when there are any; else says SUMMARY.
function(source_check_report faults title summary)
  if(faults)
    message(FATAL_ERROR "${title} failed:\n${faults}")
  endif()
  message(STATUS "${title}: ${summary}")
endfunction()
