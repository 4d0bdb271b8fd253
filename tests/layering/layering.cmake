# The libraries form layers. Each folder names the folders directly below it;
# it may include from those and from everything below them, never from a
# folder above or beside it. A folder may only name folders listed before it,
# so the table has no cycle.
set(LAYER_TABLE
  "engine:"
  "profiles:engine"
  "model:profiles"
  "slicer:model"
  "job:slicer"
  "viewer:job"
  "dialogs:job"
  "printers:dialogs"
  "settings_dialogs:dialogs"
  "analysis:viewer dialogs"
  "resources:"
  "mainwindow:analysis printers settings_dialogs resources")
# The pipeline: sliced from a command line without a display.
set(HEADLESS_LIBRARIES engine profiles model slicer job)
set(DISPLAY_LIBRARIES Qt5::Gui Qt5::Widgets Qt5::OpenGL OpenGL::GL OpenGL::GLU deps::qglviewer)
# Includes that may point upwards, as "source>header". None: the display
# instance a model record holds comes in through model/VolumeDisplay.h.
set(LAYER_EXCEPTIONS "")
# Display libraries a pipeline library may still link, as "library:link".
# None: the model records keep their colours as plain values. Libraries above
# one named here are checked for their own links.
set(HEADLESS_ALLOWANCES "")
set(HEADLESS_EXCEPTIONS)
foreach(entry IN LISTS HEADLESS_ALLOWANCES)
  string(REGEX REPLACE ":.*" "" library "${entry}")
  list(APPEND HEADLESS_EXCEPTIONS ${library})
endforeach()

# What each library links, all the way down, as the build declares it. Written
# at configure time; the test compares it with what the sources include.
# Libraries named in ARGN are listed but not walked into.
function(layer_link_closure target out)
  set(stop ${ARGN})
  set(seen)
  set(todo ${target})
  while(todo)
    list(POP_FRONT todo item)
    if(item IN_LIST seen OR NOT TARGET ${item})
      continue()
    endif()
    list(APPEND seen ${item})
    if(item IN_LIST stop AND NOT item STREQUAL target)
      continue()
    endif()
    get_target_property(aliased ${item} ALIASED_TARGET)
    if(aliased)
      list(APPEND todo ${aliased})
    endif()
    get_target_property(type ${item} TYPE)
    set(links)
    if(item STREQUAL target AND NOT type STREQUAL "INTERFACE_LIBRARY")
      get_target_property(links ${item} LINK_LIBRARIES)
    endif()
    get_target_property(interface ${item} INTERFACE_LINK_LIBRARIES)
    foreach(link IN LISTS links interface)
      if(link AND NOT link MATCHES "NOTFOUND$" AND NOT link MATCHES "^\\$<")
        list(APPEND todo ${link})
      endif()
    endforeach()
  endwhile()
  set(${out} ${seen} PARENT_SCOPE)
endfunction()

set(LAYER_LINKS_FILE ${CMAKE_CURRENT_BINARY_DIR}/layer_links.cmake)
set(layer_links_text "")
foreach(row IN LISTS LAYER_TABLE)
  string(REGEX REPLACE ":.*" "" folder "${row}")
  set(target ${folder})
  if(folder STREQUAL "resources")
    set(target app_resources)
  endif()
  if(TARGET ${target})
    layer_link_closure(${target} closure)
    layer_link_closure(${target} headless ${HEADLESS_EXCEPTIONS})
    string(APPEND layer_links_text "set(LINKS_${folder} \"${closure}\")\nset(OWN_LINKS_${folder} \"${headless}\")\n")
  endif()
endforeach()
file(GENERATE OUTPUT ${LAYER_LINKS_FILE} CONTENT "${layer_links_text}")

# Lists reach the script with '|' between entries.
foreach(list IN ITEMS LAYER_TABLE HEADLESS_LIBRARIES DISPLAY_LIBRARIES LAYER_EXCEPTIONS HEADLESS_ALLOWANCES)
  string(REPLACE ";" "|" ${list}_ARG "${${list}}")
endforeach()
add_test(NAME layering_test
  COMMAND ${CMAKE_COMMAND}
    -DSOURCE_DIR=${PROJECT_SOURCE_DIR}
    -DLINKS_FILE=${LAYER_LINKS_FILE}
    "-DLAYER_TABLE=${LAYER_TABLE_ARG}"
    "-DHEADLESS_LIBRARIES=${HEADLESS_LIBRARIES_ARG}"
    "-DDISPLAY_LIBRARIES=${DISPLAY_LIBRARIES_ARG}"
    "-DLAYER_EXCEPTIONS=${LAYER_EXCEPTIONS_ARG}"
    "-DHEADLESS_ALLOWANCES=${HEADLESS_ALLOWANCES_ARG}"
    -P ${CMAKE_CURRENT_LIST_DIR}/check/CheckLayers.cmake)
set_tests_properties(layering_test PROPERTIES TIMEOUT 60)
