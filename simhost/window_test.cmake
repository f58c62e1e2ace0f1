# The main job on a real display: simhost with the built module, the shipped
# panel and Navcomputer under an X server of the test's own, worked with X
# input events.  Needs Xvfb, the XTest and compositing libraries
# (scripts/setup).  They take turns with one another (x_display), beside the
# other tests: each has an X server, a namespace and a simulator folder of its
# own, and its waits (for a person's pace) hold on a busy machine.
find_package(X11)
if(NOT X11_FOUND OR NOT X11_Xtst_FOUND OR NOT X11_Xcomposite_FOUND OR NOT TARGET simhost_view)
  return()
endif()
av_test(NAME simhost_window_tests LABEL window LOCK x_display EACH_CASE
  SOURCES tests/cockpit_window_test.cpp
  LIBS simhost_core cdu_face_content X11::X11 X11::Xtst X11::Xcomposite Qt6::Gui)
if(TARGET simhost_window_tests)
  simhost_exports(simhost_window_tests)
  # The whole laid-out simulator root: module, panels, pictures, Navcomputer.
  add_dependencies(simhost_window_tests simhost simroot)
  target_compile_definitions(simhost_window_tests PRIVATE
    SIMHOST_PROGRAM="$<TARGET_FILE:simhost>"
    LAID_OUT_ROOT="${AV_SIMROOT}"
    COCKPIT_SCREENSHOT="${CMAKE_BINARY_DIR}/screenshots/cockpit-window.png"
    README_PATH="${CMAKE_SOURCE_DIR}/README.md"
    README_PICTURE="${CMAKE_SOURCE_DIR}/docs/cockpit-window.png"
    SHIPPED_NC_CONFIG="${CMAKE_SOURCE_DIR}/navcomputer/settings/Navcomputer.cfg")
endif()

# The PC keyboard from every window of the desktop, Tab's hide and show of
# the docked CDU and the focus handed back (keyboard); the display going
# away under simhost and Navcomputer, the X server ending or another client
# killing a program's window, each program ending through its shutdown and
# leaving its namespace (display_loss); the control stand's levers dragged
# by the hand to the ends of their travel and back (levers); every pop-up drawn at its
# place, the windows raised over one another and the tools' boxes and dialogs
# (the laid-out Setupdesk and Tripsheet) read from the screen under a window
# manager on a busy machine (popups); the docked CDU at three scales of the
# main panel, dragged, closed and docked again (dock).  On the same kind of
# display.
# (The face's layout, content/cdu, comes later in the tree.)
foreach(_kind keyboard display_loss levers popups dock)
  set(_t simhost_${_kind}_window_tests)
  av_test(NAME ${_t} LABEL window LOCK x_display EACH_CASE
    SOURCES tests/${_kind}_window_test.cpp
    LIBS simhost_core cdu_face_content X11::X11 X11::Xtst X11::Xcomposite Qt6::Gui)
  if(TARGET ${_t})
    simhost_exports(${_t})
    add_dependencies(${_t} simhost simroot)
    target_compile_definitions(${_t} PRIVATE
      SIMHOST_PROGRAM="$<TARGET_FILE:simhost>"
      LAID_OUT_ROOT="${AV_SIMROOT}"
      SHIPPED_NC_CONFIG="${CMAKE_SOURCE_DIR}/navcomputer/settings/Navcomputer.cfg")
  endif()
endforeach()
