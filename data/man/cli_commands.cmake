# SPDX-License-Identifier: GPL-3.0-or-later
# Writes the [COMMANDS] section of kelvaro-cli's manual page for help2man:
# the --help of every command (and of its own commands), as the program
# prints them, so a new command appears on the page without an edit here.
#   cmake -DCLI=path/to/kelvaro-cli -DOUT=commands.h2m -P cli_commands.cmake

# The names under "Subcommands:" in the help of `args`.
function(subcommands args out)
  execute_process(COMMAND ${CLI} ${args} --help OUTPUT_VARIABLE help RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "kelvaro-cli ${args} --help failed (${rc})")
  endif()
  set(names)
  set(in FALSE)
  string(REPLACE "\n" ";" lines "${help}")
  foreach(line IN LISTS lines)
    if(line MATCHES "^Subcommands:")
      set(in TRUE)
    elseif(in AND line MATCHES "^  ([a-z][a-z0-9-]*) ")
      list(APPEND names ${CMAKE_MATCH_1})
    elseif(in AND NOT line MATCHES "^ ")
      set(in FALSE)
    endif()
  endforeach()
  set(${out} "${names}" PARENT_SCOPE)
  set(_help "${help}" PARENT_SCOPE)
endfunction()

# The help text as roff: no fill, backslashes made safe, and a leading dot,
# quote or bracket (an option group, which help2man would take for a
# section) escaped. The footer of the program, which every command repeats,
# is on the page once.
function(roff text out)
  string(FIND "${text}" "Run kelvaro-cli COMMAND --help" cut)
  if(cut GREATER 0)
    string(SUBSTRING "${text}" 0 ${cut} text)
  endif()
  string(REPLACE "\\" "\\e" text "${text}")
  string(REGEX REPLACE "(^|\n)([.'[])" "\\1\\\\&\\2" text "${text}")
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

set(page "[COMMANDS]\n")
function(describe args)
  subcommands("${args}" names)
  string(REPLACE ";" " " title "${args}")
  roff("${_help}" text)
  string(APPEND page ".SS \"kelvaro-cli ${title}\"\n.nf\n${text}.fi\n")
  foreach(n IN LISTS names)
    describe("${args};${n}")
  endforeach()
  set(page "${page}" PARENT_SCOPE)
endfunction()

subcommands("" top)
foreach(cmd IN LISTS top)
  describe("${cmd}")
endforeach()
file(WRITE ${OUT} "${page}")
