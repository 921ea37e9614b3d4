# Run by CPack on the staged files before the package is made: the programs, already stripped,
# also lose the .comment and .note sections, as dh_strip does for Debian's own packages.
file(GLOB_RECURSE programs "${CPACK_TEMPORARY_DIRECTORY}/*/bin/*")
foreach(program IN LISTS programs)
  execute_process(COMMAND strip --remove-section=.comment --remove-section=.note "${program}"
                  COMMAND_ERROR_IS_FATAL ANY)
endforeach()
