# Message boxes asked for while a load's stages run, and a refusal's view,
# answered through the X server at the pace users see.
app_test(modal_stage_window_test
         SOURCES ${CMAKE_CURRENT_LIST_DIR}/ModalDuringStageTest.cpp ${CMAKE_CURRENT_LIST_DIR}/LoadingFixtures.h
                 ${CMAKE_CURRENT_LIST_DIR}/ShowWatcher.h
         LIBS mainwindow Qt5::Test
         GUI)
add_dependencies(modal_stage_window_test shipped_data translations)
