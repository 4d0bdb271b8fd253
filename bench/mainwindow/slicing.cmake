# Saving a job file whole (through a temporary beside the target) against a plain copy.
app_bench(mainwindow_saving_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/SavingBench.cpp LIBS job)
