# The byte-format code is free of Qt so that it also builds alone for fuzzing.
set(NOCTEVA_PERSISTENCE_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/ReflectionObjects.cpp
  ${CMAKE_CURRENT_LIST_DIR}/PropertyBag.cpp
  ${CMAKE_CURRENT_LIST_DIR}/StreamPropertyBag.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ByteFormatScanner.cpp
  ${CMAKE_CURRENT_LIST_DIR}/StreamBagDump.cpp
  ${CMAKE_CURRENT_LIST_DIR}/JsonPropertyBag.cpp
)
