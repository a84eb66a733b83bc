# The byte-format code is free of Qt so that it also builds alone for fuzzing.
set(NOCTEVA_PERSISTENCE_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/ReflectionObjects.cpp
  ${CMAKE_CURRENT_LIST_DIR}/PropertyBag.cpp
  ${CMAKE_CURRENT_LIST_DIR}/StreamPropertyBag.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ByteFormatScanner.cpp
  ${CMAKE_CURRENT_LIST_DIR}/StreamBagDump.cpp
  ${CMAKE_CURRENT_LIST_DIR}/BagItems.cpp
  ${CMAKE_CURRENT_LIST_DIR}/JsonValue.cpp
  ${CMAKE_CURRENT_LIST_DIR}/JsonBagForm.cpp
  ${CMAKE_CURRENT_LIST_DIR}/JsonRender.cpp
  ${CMAKE_CURRENT_LIST_DIR}/JsonRead.cpp
  ${CMAKE_CURRENT_LIST_DIR}/JsonPropertyBag.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ReadFailure.cpp
)
