# Qt-free part of the platform layer: exceptions, streams, text code page,
# formatting, working files, files opened inside a folder held open, the
# process clock, starting other programs. The byte-format code builds on this
# alone (also for fuzzing).
set(NOCTEVA_PLATFORM_BASE_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/Exceptions.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Streams.cpp
  ${CMAKE_CURRENT_LIST_DIR}/StagedFile.cpp
  ${CMAKE_CURRENT_LIST_DIR}/TextCodec.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Format.cpp
  ${CMAKE_CURRENT_LIST_DIR}/DateTime.cpp
  ${CMAKE_CURRENT_LIST_DIR}/WorkingFiles.cpp
  ${CMAKE_CURRENT_LIST_DIR}/FolderHandle.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Clock.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Processes.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Progress.cpp
)
