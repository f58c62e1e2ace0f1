# The main job on a real display: simhost with the built module, the shipped
# panel and Navcomputer under an X server of the test's own, worked with X
# input events.  Needs Xvfb and the XTest library (scripts/setup).  They run
# alone: their waits are for a person's pace, not for a machine busy with
# every other test.
find_package(X11)
if(NOT X11_FOUND OR NOT X11_Xtst_FOUND OR NOT TARGET simhost_view)
  return()
endif()
av_test(NAME simhost_window_tests LABEL window SERIAL
  SOURCES tests/cockpit_window_test.cpp
  LIBS simhost_core cdu_face_content X11::X11 X11::Xtst Qt6::Gui)
if(TARGET simhost_window_tests)
  simhost_exports(simhost_window_tests)
  # The whole laid-out simulator root: module, panels, pictures, Navcomputer.
  add_dependencies(simhost_window_tests simhost simroot)
  target_compile_definitions(simhost_window_tests PRIVATE
    SIMHOST_PROGRAM="$<TARGET_FILE:simhost>"
    LAID_OUT_ROOT="${AV_SIMROOT}"
    COCKPIT_SCREENSHOT="${CMAKE_BINARY_DIR}/screenshots/cockpit-window.png"
    README_PATH="${CMAKE_SOURCE_DIR}/README.md"
    SHIPPED_NC_CONFIG="${CMAKE_SOURCE_DIR}/navcomputer/settings/Navcomputer.cfg")
endif()

# The PC keyboard from every window of the desktop, Tab's hide and show of
# the docked CDU and the focus handed back, on the same kind of display.
# (The face's layout, content/cdu, comes later in the tree.)
av_test(NAME simhost_keyboard_window_tests LABEL window SERIAL
  SOURCES tests/keyboard_window_test.cpp
  LIBS simhost_core cdu_face_content X11::X11 X11::Xtst Qt6::Gui)
if(TARGET simhost_keyboard_window_tests)
  simhost_exports(simhost_keyboard_window_tests)
  add_dependencies(simhost_keyboard_window_tests simhost simroot)
  target_compile_definitions(simhost_keyboard_window_tests PRIVATE
    SIMHOST_PROGRAM="$<TARGET_FILE:simhost>"
    LAID_OUT_ROOT="${AV_SIMROOT}"
    SHIPPED_NC_CONFIG="${CMAKE_SOURCE_DIR}/navcomputer/settings/Navcomputer.cfg")
endif()

# The display going away under simhost and Navcomputer: the X server ends,
# or another client kills a program's window; each program ends through its
# shutdown and leaves its namespace.
av_test(NAME simhost_display_loss_tests LABEL window SERIAL
  SOURCES tests/display_loss_window_test.cpp
  LIBS simhost_core cdu_face_content X11::X11 X11::Xtst Qt6::Gui)
if(TARGET simhost_display_loss_tests)
  simhost_exports(simhost_display_loss_tests)
  add_dependencies(simhost_display_loss_tests simhost simroot)
  target_compile_definitions(simhost_display_loss_tests PRIVATE
    SIMHOST_PROGRAM="$<TARGET_FILE:simhost>"
    LAID_OUT_ROOT="${AV_SIMROOT}"
    SHIPPED_NC_CONFIG="${CMAKE_SOURCE_DIR}/navcomputer/settings/Navcomputer.cfg")
endif()
