# The configuration dialog of the player and its about frame, in a library of
# their own; the program calls RunConfigurationDialog (ConfigurationForm.h).
nocteva_library(player_config
  SOURCES
    "${CMAKE_CURRENT_LIST_DIR}/ConfigurationForm.cpp"
    "${CMAKE_CURRENT_LIST_DIR}/AboutNoctevantSaverFrame.cpp"
  DEPENDS nocteva_ui nocteva_model nocteva_translation Qt6::Widgets)

# Pictures of the dialog's pages for the manual (scripts/screenshots.sh).
add_executable(player_config_screenshots "${CMAKE_CURRENT_LIST_DIR}/ConfigurationScreenshots.cpp")
target_link_libraries(player_config_screenshots PRIVATE player_config nocteva_options)
set_target_properties(player_config_screenshots PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/tools")
