# cmake -DPROGRAMS="a;b" -P CheckNoDebugInfo.cmake
# Fails when a program carries debug sections, or has no link to the file
# that holds them instead.
foreach(program IN LISTS PROGRAMS)
  execute_process(COMMAND readelf -S -W "${program}" OUTPUT_VARIABLE sections RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "readelf cannot read ${program}")
  endif()
  if(sections MATCHES "\\.debug_")
    message(FATAL_ERROR "${program} carries debug information")
  endif()
  if(NOT sections MATCHES "\\.gnu_debuglink" OR NOT EXISTS "${program}.debug")
    message(FATAL_ERROR "${program} has no ${program}.debug linked to it")
  endif()
endforeach()
